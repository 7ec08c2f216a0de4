// The data-aware grid over a Firebird table of 100 000 rows (a private copy of
// the reference database with a table of its own): jumping to the last record
// and painting a page against jumping to the first one and painting a page, in
// the same run, as the in-memory benchmark (data_grid_paint) does. Also
// reported: opening the query over the whole table, the time the grid's first
// page waits for when a user opens such a table.
#include "controls/db_grid.h"
#include "database/fb_query.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "db_grid_bench.h"
#include "ratio_reporter.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace varnex;

namespace {

constexpr int W = 800, H = 600;
constexpr int Records = 100000;

// The five fields of a cable catalogue, with texts of the same length at both
// ends of the table (only the place in the data differs), filled on the server
// side in one statement.
const char* const CreateTable =
    "CREATE TABLE BENCHROWS (KEY1 INTEGER NOT NULL PRIMARY KEY, CLASS1 VARCHAR(20), "
    "TYPE1 VARCHAR(30), SECTION DOUBLE PRECISION, LENGTH1 INTEGER)";
// 100 000 numbers from five digit tables crossed: no procedure, no variables
// (":" would read as a bound value's name to Qt SQL).
const char* const Digits =
    "(SELECT 0 N FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL "
    "SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE UNION ALL "
    "SELECT 4 FROM RDB$DATABASE UNION ALL SELECT 5 FROM RDB$DATABASE UNION ALL "
    "SELECT 6 FROM RDB$DATABASE UNION ALL SELECT 7 FROM RDB$DATABASE UNION ALL "
    "SELECT 8 FROM RDB$DATABASE UNION ALL SELECT 9 FROM RDB$DATABASE)";
QString FillTable()
{
    const QString d = QString::fromUtf8(Digits);
    const QString numbers = QStringLiteral(
        "SELECT 1 + A.N + 10 * B.N + 100 * C.N + 1000 * D.N + 10000 * E.N AS I "
        "FROM %1 A, %1 B, %1 C, %1 D, %1 E")
                                .arg(d);
    return QStringLiteral(
        "INSERT INTO BENCHROWS SELECT 100000 + I, 'Кабель ' || (10 + MOD(I, 89)), "
        "'КГЭШ 3x' || (100 + MOD(I, 140)), 10.5 + MOD(I, 89), 1000 + MOD(I, 1000) FROM (%1)")
        .arg(numbers);
}
const char* const SelectAll = "SELECT * FROM BENCHROWS ORDER BY KEY1";

// A private copy of the reference database with the table made and filled
// once per run.
struct TDatabase {
    QTemporaryDir Dir;
    TFbDatabase Db;
    TDatabase()
    {
        const QString path = Dir.filePath("BENCH.FDB");
        if (!QFile::copy(QStringLiteral(VARNEX_REFERENCE_DB), path))
            throw std::runtime_error("cannot copy " VARNEX_REFERENCE_DB);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Db.SetDatabaseName(path);
        Db.Open();
        Db.ExecWrite(QString::fromUtf8(CreateTable), {});
        if (Db.ExecWrite(FillTable(), {}) != Records)
            throw std::runtime_error("the table was not filled");
    }
};

TDatabase& Database()
{
    static TDatabase db;
    return db;
}

std::unique_ptr<TFbQuery> OpenRows()
{
    auto query = std::make_unique<TFbQuery>(&Database().Db);
    query->SetSQL(QString::fromUtf8(SelectAll));
    query->SetUpdateTable("BENCHROWS", "KEY1");
    query->Open();
    return query;
}

struct TDBGridBench {
    std::unique_ptr<TFbQuery> Data = OpenRows();
    TDataSource Source{Data.get()};
    TDBGridView Grid;
    TDBGridBench() { varnex::bench::ShowDBGrid(Grid, Source, W, H); }
};

void PaintDBGrid(benchmark::State& state, bool toEnd)
{
    TDBGridBench bench;
    if (bench.Data->RecordCount() != Records) {
        state.SkipWithError("the table does not hold its rows");
        return;
    }
    varnex::bench::PaintDBGridPages(state, *bench.Data, bench.Grid, W, H, toEnd);
}

void BM_FbGridTop(benchmark::State& state) { PaintDBGrid(state, false); }
void BM_FbGridEnd(benchmark::State& state) { PaintDBGrid(state, true); }

// Opening the query: the statement run, its 100 000 rows read, its transaction ended.
void BM_FbOpenTable(benchmark::State& state)
{
    Database();
    for (auto _ : state) {
        auto query = OpenRows();
        benchmark::DoNotOptimize(query->RecordCount());
    }
}

BENCHMARK(BM_FbGridTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FbGridEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FbOpenTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    try {
        Database();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_FbGridEnd", "BM_FbGridTop", "at most 1.2");
    if (reporter.Has("BM_FbOpenTable"))
        std::printf("  opening the 100 000-row query: %.1f ms (median)\n", reporter.Median("BM_FbOpenTable") * 1e3);
    benchmark::Shutdown();
    return 0;
}
