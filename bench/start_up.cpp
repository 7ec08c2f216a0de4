// Start-up: from the process's start to its main window shown with its
// reference database connected (and the options' new document open), against
// a minimal Qt program showing an empty main window. Both are started with
// VARNEX_QUIT_WHEN_SHOWN: each writes a line on its standard output once its
// window is up (the program after its database connection) and then closes.
// The ..._Shown pair times the start to that line (what a user waits for); the
// ..._Start pair times the whole run to the process's end (exit included: the
// database engine's shutdown, the options written). The interleaved benchmark
// starts the two programs by turns, so that both see the same load of the
// machine, and also takes the CPU time of each process up to its line (all
// its threads) and to its end: on a busy machine that leaves out the waiting
// for a core.
#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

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
        // The window with the database connects the copy's reference database
        // (only while the program is not running: the engine holds the file).
        Env.insert(QStringLiteral("VARNEX_ENGINE_WINDOW_DATABASE"), folder + QStringLiteral("/base/ELEMENTS.FDB"));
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
    // program's line telling that its window is up; shownCpuSeconds the CPU
    // time of its threads then, endCpuSeconds its CPU time in all.
    bool Run(const QString& program, double* shownSeconds = nullptr, double* shownCpuSeconds = nullptr,
             double* endCpuSeconds = nullptr) const
    {
        const double childrenBefore = ChildrenCpuSeconds();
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
            if (shownCpuSeconds)
                *shownCpuSeconds = ThreadsCpuSeconds(process.processId());
        }
        const bool ended = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                           process.exitCode() == 0;
        if (endCpuSeconds)
            *endCpuSeconds = ChildrenCpuSeconds() - childrenBefore;
        return ended;
    }
    // The CPU time of the ended (and waited for) child processes.
    static double ChildrenCpuSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    // The CPU time of a running process's threads, from the scheduler's
    // figures (nanoseconds on a CPU, the first number of each thread's
    // schedstat).
    static double ThreadsCpuSeconds(qint64 pid)
    {
        double seconds = 0;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
            if (stat.open(QIODevice::ReadOnly))
                seconds += stat.readAll().split(' ').value(0).toDouble() / 1e9;
        }
        return seconds;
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

// The program, the minimal window and the minimal window with the database
// connected beside it (start_up_engine_window.cpp: what the database's engine
// adds to any program) by turns, the first of the three changing every
// iteration. The counters are ratios of summed figures: real time to the
// window shown, CPU time to the window shown, CPU time to the end, each of the
// program over the minimal window, and the real time of the window with the
// database over the minimal window and of the program over the window with
// the database.
void BM_ProgramOverMinimalWindowInterleaved(benchmark::State& state)
{
    enum { Program, Window, EngineWindow, Count };
    const QString programs[Count] = {Programs().Program, QStringLiteral(VARNEX_MINIMAL_WINDOW),
                                     QStringLiteral(VARNEX_ENGINE_WINDOW)};
    double shown[Count] = {}, shownCpu[Count] = {}, endCpu[Count] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < Count; ++k) {
            const int i = (turn + k) % Count;
            double seconds = 0, cpu = 0, total = 0;
            if (!Programs().Run(programs[i], &seconds, &cpu, &total)) {
                state.SkipWithError("a program did not show its window and end cleanly");
                return;
            }
            shown[i] += seconds;
            shownCpu[i] += cpu;
            endCpu[i] += total;
        }
        turn = (turn + 1) % Count;
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = ratio(shown[Program], shown[Window]);
    state.counters["cpu_ratio"] = ratio(shownCpu[Program], shownCpu[Window]);
    state.counters["end_cpu_ratio"] = ratio(endCpu[Program], endCpu[Window]);
    state.counters["engine_ratio"] = ratio(shown[EngineWindow], shown[Window]);
    state.counters["over_engine_ratio"] = ratio(shown[Program], shown[EngineWindow]);
    state.counters["program_ms"] = shown[Program] / n * 1e3;
    state.counters["window_ms"] = shown[Window] / n * 1e3;
    state.counters["engine_window_ms"] = shown[EngineWindow] / n * 1e3;
    state.counters["program_cpu_ms"] = shownCpu[Program] / n * 1e3;
    state.counters["window_cpu_ms"] = shownCpu[Window] / n * 1e3;
}

} // namespace

BENCHMARK(BM_ProgramOverMinimalWindowInterleaved)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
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
    // The medians over the repetitions of the interleaved benchmark's ratios.
    const char* interleaved = "BM_ProgramOverMinimalWindowInterleaved";
    const struct {
        const char* Counter;
        const char* Text;
    } counters[] = {{"ratio", "program / minimal window, to shown, real time, by turns"},
                    {"cpu_ratio", "program / minimal window, to shown, CPU time, by turns"},
                    {"end_cpu_ratio", "program / minimal window, to the end, CPU time, by turns"},
                    {"engine_ratio", "window with the database / minimal window, to shown, by turns"},
                    {"over_engine_ratio", "program / window with the database, to shown, by turns"}};
    for (const auto& c : counters) {
        const double r = reporter.CounterMedian(interleaved, c.Counter);
        if (r == r)
            std::printf("  %-66s = %.3f\n", c.Text, r);
    }
    benchmark::Shutdown();
    return 0;
}
