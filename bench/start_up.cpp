// Start-up: from the process's start to its main window shown ("mapped"),
// and on to its reference database connected too ("shown"; the options' new
// document open by then), against references started the same way: a minimal
// Qt program showing an empty main window (what any Qt window costs: the
// reference of the window), a bare program that attaches the same database
// through the client library and ends (the engine's own first attachment: the
// reference of the database's readiness), and a minimal window with the
// database connected beside it through Qt SQL. All are started with
// VARNEX_QUIT_WHEN_SHOWN: each writes its lines on its standard output and
// then ends. The ..._Shown pair times the start to the window (what a user
// waits for); the ..._Start pair times the whole run to the process's end
// (exit included: the engine's shutdown, the options written). The
// interleaved benchmark starts the programs by turns, so that all see the same
// load of the machine, and also takes the CPU time of each process (all its
// threads, the ended ones too) up to its lines and to its end: on a busy
// machine that leaves out the waiting for a core.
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
    // The times of one start, in seconds: real time to its window shown
    // (its line "mapped"; a program without it, to its line "shown") and to
    // its line "shown"; CPU time of the process then, and to its end.
    struct TTimes {
        double Mapped = 0;
        double MappedCpu = 0;
        double Shown = 0;
        double ShownCpu = 0;
        double EndCpu = 0;
    };
    // Starts the program and waits for its end; false when it did not end
    // well. With times, it also waits for its lines.
    bool Run(const QString& program, TTimes* times = nullptr) const
    {
        const double childrenBefore = ChildrenCpuSeconds();
        QProcess process;
        process.setProcessEnvironment(Env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        if (times) {
            QByteArray out;
            times->Mapped = -1;
            while (!out.contains("shown")) {
                if (!process.waitForReadyRead(60000))
                    return false;
                out += process.readAllStandardOutput();
                if (times->Mapped < 0 && out.contains("mapped\n")) {
                    times->Mapped = static_cast<double>(timer.nsecsElapsed()) / 1e9;
                    times->MappedCpu = ProcessCpuSeconds(process.processId());
                }
            }
            times->Shown = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            times->ShownCpu = ProcessCpuSeconds(process.processId());
            if (times->Mapped < 0) {
                times->Mapped = times->Shown;
                times->MappedCpu = times->ShownCpu;
            }
        }
        const bool ended =
            process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (times)
            times->EndCpu = ChildrenCpuSeconds() - childrenBefore;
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
    // The CPU time of a running process so far, its ended threads included:
    // the user and system times of its /proc stat (in clock ticks).
    static double ProcessCpuSeconds(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // The fields after the command's name (which may hold spaces), from
        // the third: utime and stime are the 14th and 15th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        return (fields[11].toDouble() + fields[12].toDouble()) / tick;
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
        TPrograms::TTimes times;
        if (!Programs().Run(program, &times)) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(times.Mapped);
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

// The program, the minimal window, the bare attachment and the minimal window
// with the database connected beside it (start_up_engine_window.cpp: what the
// database's engine adds to any window) by turns, the first of them changing
// every iteration. The counters are ratios of summed figures: the program's
// window shown over the minimal window's, in real and CPU time; the program's
// database ready over the bare attachment's, in real and CPU time; CPU time to
// the end over the minimal window's; the window with the database over the
// minimal window and the program over the window with the database (both to
// ready).
void BM_ProgramOverMinimalWindowInterleaved(benchmark::State& state)
{
    enum { Program, Window, Attach, EngineWindow, Count };
    const QString programs[Count] = {Programs().Program, QStringLiteral(VARNEX_MINIMAL_WINDOW),
        QStringLiteral(VARNEX_ENGINE_ATTACH), QStringLiteral(VARNEX_ENGINE_WINDOW)};
    TPrograms::TTimes sum[Count] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < Count; ++k) {
            const int i = (turn + k) % Count;
            TPrograms::TTimes times;
            if (!Programs().Run(programs[i], &times)) {
                state.SkipWithError("a program did not show its window and end cleanly");
                return;
            }
            sum[i].Mapped += times.Mapped;
            sum[i].MappedCpu += times.MappedCpu;
            sum[i].Shown += times.Shown;
            sum[i].ShownCpu += times.ShownCpu;
            sum[i].EndCpu += times.EndCpu;
        }
        turn = (turn + 1) % Count;
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio"] = ratio(sum[Program].Mapped, sum[Window].Mapped);
    state.counters["ready_ratio"] = ratio(sum[Program].Shown, sum[Attach].Shown);
    state.counters["ready_cpu_ratio"] = ratio(sum[Program].ShownCpu, sum[Attach].ShownCpu);
    state.counters["cpu_ratio"] = ratio(sum[Program].MappedCpu, sum[Window].MappedCpu);
    state.counters["end_cpu_ratio"] = ratio(sum[Program].EndCpu, sum[Window].EndCpu);
    state.counters["engine_ratio"] = ratio(sum[EngineWindow].Shown, sum[Window].Shown);
    state.counters["over_engine_ratio"] = ratio(sum[Program].Shown, sum[EngineWindow].Shown);
    state.counters["program_mapped_ms"] = sum[Program].Mapped / n * 1e3;
    state.counters["program_ready_ms"] = sum[Program].Shown / n * 1e3;
    state.counters["window_ms"] = sum[Window].Mapped / n * 1e3;
    state.counters["attach_ms"] = sum[Attach].Shown / n * 1e3;
    state.counters["engine_window_ms"] = sum[EngineWindow].Shown / n * 1e3;
    state.counters["program_mapped_cpu_ms"] = sum[Program].MappedCpu / n * 1e3;
    state.counters["program_ready_cpu_ms"] = sum[Program].ShownCpu / n * 1e3;
    state.counters["window_cpu_ms"] = sum[Window].MappedCpu / n * 1e3;
    state.counters["attach_cpu_ms"] = sum[Attach].ShownCpu / n * 1e3;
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
    reporter.PrintRatio("BM_ProgramShown", "BM_MinimalQtWindowShown", "at most 2");
    reporter.PrintRatio("BM_ProgramStart", "BM_MinimalQtWindowStart");
    // The medians over the repetitions of the interleaved benchmark's ratios.
    const char* interleaved = "BM_ProgramOverMinimalWindowInterleaved";
    const struct {
        const char* Counter;
        const char* Text;
    } counters[] = {{"ratio", "program / minimal window, window shown, real time (goal at most 2)"},
        {"cpu_ratio", "program / minimal window, window shown, CPU time"},
        {"ready_ratio", "program / bare attachment, database ready, real time (goal at most 1.2)"},
        {"ready_cpu_ratio", "program / bare attachment, database ready, CPU time"},
        {"end_cpu_ratio", "program / minimal window, to the end, CPU time"},
        {"engine_ratio", "window with the database / minimal window, ready, real time"},
        {"over_engine_ratio", "program / window with the database, ready, real time"}};
    for (const auto& c : counters) {
        const double r = reporter.CounterMedian(interleaved, c.Counter);
        if (r == r)
            std::printf("  %-78s = %.3f\n", c.Text, r);
    }
    benchmark::Shutdown();
    return 0;
}
