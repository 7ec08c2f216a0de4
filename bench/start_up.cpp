// Start-up: from the process's start to its main window shown (the program
// with its reference database connected and the options' new document open),
// and the process's end, against a minimal Qt program showing an empty main
// window. Both close the window as soon as it is shown.
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct TPrograms {
    QTemporaryDir Dir;
    QString Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();

    TPrograms()
    {
        // A copy of the program folder: the options the program writes at
        // exit stay out of the build's folder.
        const QString folder = Dir.filePath(QStringLiteral("program"));
        CopyFolder(QStringLiteral(VARNEX_PROGRAM_DIR), folder);
        Program = folder + QStringLiteral("/" VARNEX_PROGRAM_NAME);
        const QString runtime = Dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Env.insert(QStringLiteral("VARNEX_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    static void CopyFolder(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir source(from);
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.isDir())
                CopyFolder(entry.filePath(), target);
            else if (entry.fileName() != QLatin1String("varnex.ini"))
                QFile::copy(entry.filePath(), target);
        }
    }
    // Starts the program and waits for its end; false when it did not end well.
    bool Run(const QString& program) const
    {
        QProcess process;
        process.setProcessEnvironment(Env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

TPrograms& Programs()
{
    static TPrograms programs;
    return programs;
}

void BM_ProgramStart(benchmark::State& state)
{
    for (auto _ : state)
        if (!Programs().Run(Programs().Program)) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
}

void BM_MinimalQtWindowStart(benchmark::State& state)
{
    for (auto _ : state)
        if (!Programs().Run(QStringLiteral(VARNEX_MINIMAL_WINDOW))) {
            state.SkipWithError("the minimal window did not start and end cleanly");
            return;
        }
}

} // namespace

BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_MinimalQtWindowStart)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_ProgramStart", "BM_MinimalQtWindowStart", "at most 3");
    benchmark::Shutdown();
    return 0;
}
