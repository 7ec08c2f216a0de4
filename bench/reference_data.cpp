// Loading one element's catalogue row through the reference-data module
// against its reference, the same statement prepared once through Qt SQL and
// run again and again (bind, run, read the row's values), in the same run;
// for comparison also the statement prepared anew for every read through Qt
// SQL (which ends its transaction with it); and the start-up work of the
// module: reading Default.ini and opening the connection.
#include "ratio_reporter.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "vector/custom_prop.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace varnex;

namespace {

const char* const LoadSql = "SELECT * FROM TBLMOTOR WHERE KEY1 = ? AND CLASS1 = ?";

struct TBench {
    QTemporaryDir Dir;
    std::unique_ptr<TfmDB> Module;

    TBench()
    {
        InitProgramPaths(Dir.filePath("varnex"));
        const QString db = Dir.filePath("ELEMENTS.FDB");
        QFile::copy(QStringLiteral(VARNEX_REFERENCE_DB), db);
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(QStringLiteral(VARNEX_CATALOGUE_DIR "/Default.ini"), ExeDir + "Default.ini");
        AppOptions = DefaultOptions();
        AppOptions.BasePath = db;
        Module = std::make_unique<TfmDB>();
        if (!Module->Connect())
            std::fprintf(stderr, "%s\n", qUtf8Printable(Module->ConnectError()));
    }
};

TBench& Bench()
{
    static TBench bench;
    return bench;
}

struct TMotorProps {
    TPropList List;
    TTypeProp* Type = List.Add<TTypeProp>("Тип");
    T_kVt_Prop* P = List.Add<T_kVt_Prop>("P ном");
    T_V_Prop* U = List.Add<T_V_Prop>("U ном");
    T_A_Prop* I = List.Add<T_A_Prop>("I ном");
    T_A_Prop* IPusk = List.Add<T_A_Prop>("I пуск");
    T_Trigonom_Prop* Cos = List.Add<T_Trigonom_Prop>("cos ф");
    T_pers_Prop* Kpd = List.Add<T_pers_Prop>("кпд");
    TPhysProp* KSpr = List.Add<TPhysProp>("K спр");
    TConnectMotorProp* Conn = List.Add<TConnectMotorProp>("Подключение");
};

void BM_LoadElementParams(benchmark::State& state)
{
    TBench& b = Bench();
    TMotorProps m;
    const QString caption = QStringLiteral("Двигатель");
    for (auto _ : state) {
        b.Module->LoadElementParams(m.List, "TBLMOTOR", caption, 1);
        benchmark::DoNotOptimize(m.P->GetValue());
    }
    if (m.P->GetValue() != 55)
        state.SkipWithError("the row was not loaded");
}

// For comparison: the same statement prepared, bound, run and read through
// Qt SQL alone for every read.
void BM_BareQtSqlQuery(benchmark::State& state)
{
    TBench& b = Bench();
    const QString caption = QStringLiteral("Двигатель");
    double sum = 0;
    for (auto _ : state) {
        QSqlQuery q(b.Module->Database().Connection());
        q.setForwardOnly(true);
        q.prepare(QLatin1String(LoadSql));
        q.bindValue(0, 1);
        q.bindValue(1, caption);
        q.exec();
        if (q.next())
            for (int i = 0; i < 11; ++i)
                benchmark::DoNotOptimize(q.value(i));
        sum += q.value(3).toDouble();
    }
    if (sum <= 0)
        state.SkipWithError("no row");
}

// The reference: one statement prepared once through Qt SQL and run again and
// again (its transaction stays open meanwhile).
void BM_BarePreparedKeepsTransaction(benchmark::State& state)
{
    TBench& b = Bench();
    const QString caption = QStringLiteral("Двигатель");
    QSqlQuery q(b.Module->Database().Connection());
    q.setForwardOnly(true);
    q.prepare(QLatin1String(LoadSql));
    for (auto _ : state) {
        q.bindValue(0, 1);
        q.bindValue(1, caption);
        q.exec();
        if (q.next())
            for (int i = 0; i < 11; ++i)
                benchmark::DoNotOptimize(q.value(i));
        q.finish();
    }
}

// Start-up: the module reads Default.ini and opens the connection.
void BM_StartUpConnectAndLoadDefaults(benchmark::State& state)
{
    TBench& b = Bench();
    for (auto _ : state) {
        TfmDB module;
        if (!module.Connect())
            state.SkipWithError("no connection");
        benchmark::DoNotOptimize(module.DefaultKey("Кабель"));
    }
    benchmark::DoNotOptimize(b.Module.get());
}

} // namespace

BENCHMARK(BM_LoadElementParams)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQtSqlQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePreparedKeepsTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpConnectAndLoadDefaults)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_LoadElementParams", "BM_BarePreparedKeepsTransaction", "at most 1.5");
    reporter.PrintRatio("BM_LoadElementParams", "BM_BareQtSqlQuery");
    // Start-up is reported as a time of its own: its line above in the table.
    Bench().Module.reset();
    benchmark::Shutdown();
    return 0;
}
