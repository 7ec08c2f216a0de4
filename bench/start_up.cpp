// Start-up: from the process's start to its main window shown with its
// reference database connected (and the options' new document open), against
// a minimal Qt program showing an empty main window. Both are started with
// VARNEX_QUIT_WHEN_SHOWN: each writes a line on its standard output once its
// window is up (the program after its database connection) and then closes.
// The ..._Shown pair times the start to that line (what a user waits for); the
// ..._Start pair times the whole run to the process's end (exit included: the
// database engine's shutdown, the options written).
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    // Starts the program and waits for its end; false when it did not end
    // well. shownSeconds (when given) gets the time from the start to the
    // program's line telling that its window is up.
    bool Run(const QString& program, double* shownSeconds = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(Env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        if (shownSeconds) {
            QByteArray out;
            while (!out.contains("shown\n")) {
                if (!process.waitForReadyRead(60000))
                    return false;
                out += process.readAllStandardOutput();
            }
            *shownSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        }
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

// Times each start up to the line telling that the window is up.
void RunUntilShown(benchmark::State& state, const QString& program, const char* failure)
{
    for (auto _ : state) {
        double seconds = 0;
        if (!Programs().Run(program, &seconds)) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ProgramShown(benchmark::State& state)
{
    RunUntilShown(state, Programs().Program, "the program did not show its window and end cleanly");
}

void BM_MinimalQtWindowShown(benchmark::State& state)
{
    RunUntilShown(state, QStringLiteral(VARNEX_MINIMAL_WINDOW), "the minimal window did not show and end cleanly");
}

} // namespace

BENCHMARK(BM_ProgramShown)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();
BENCHMARK(BM_MinimalQtWindowShown)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_MinimalQtWindowStart)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_ProgramShown", "BM_MinimalQtWindowShown", "at most 3");
    reporter.PrintRatio("BM_ProgramStart", "BM_MinimalQtWindowStart");
    benchmark::Shutdown();
    return 0;
}
