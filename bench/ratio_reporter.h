#pragma once

// What the benchmarks that print ratios share. Each ratio divides two medians:
// the median, over the repetitions of a benchmark, of its real time per
// iteration. InitializeBenchmarks asks for DefaultRepetitions repetitions
// unless the command line names a count of its own, so that a ratio is never
// taken from a single run, nor from the fastest one (which rewards whichever
// side was lucky with the machine's other load).
//
// With VARNEX_BENCH_CPU_TIME=1 in the environment the ratios (and the
// interleaved benchmarks' own ratios, through IntervalSeconds) are taken from
// the CPU time of the benchmark's thread instead. On a machine shared with
// other work a benchmark waits for a core for a changing part of its real time
// (most of it under heavy load), and a long iteration waits in another
// proportion than a short one: the real-time ratios and the growth exponents
// then follow the machine's load. CPU time leaves the waiting out. Benchmarks
// that time work done in other processes or threads (start-up, the database)
// are read in real time only.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <time.h>

namespace varnex::bench {

// VARNEX_BENCH_CPU_TIME=1: ratios from CPU time (see above).
inline bool RatiosFromCpuTime()
{
    static const bool cpu = [] {
        const char* v = std::getenv("VARNEX_BENCH_CPU_TIME");
        return v && std::strcmp(v, "1") == 0;
    }();
    return cpu;
}

// A point in time for timing a piece of an iteration, in seconds: the
// calling thread's CPU time when the ratios are taken from CPU time, else a
// steady clock's.
inline double IntervalSeconds()
{
    timespec t{};
    clock_gettime(RatiosFromCpuTime() ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int DefaultRepetitions = 5;

// benchmark::Initialize, with --benchmark_repetitions=DefaultRepetitions put
// in front of the arguments when they set no count.
inline void InitializeBenchmarks(int* argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static_assert(DefaultRepetitions == 5, "the flag text above names the count");
    static std::vector<char*> args;
    args.assign(argv, argv + *argc);
    const bool given = std::any_of(args.begin(), args.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_repetitions", std::strlen("--benchmark_repetitions")) == 0;
    });
    if (!given)
        args.insert(args.begin() + (args.empty() ? 0 : 1), repetitions);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
}

// The console reporter that also keeps, per benchmark (its name with its
// arguments, "BM_Invert/200"), the time per iteration of every repetition in
// seconds and the values of its user counters, and prints ratios of their
// medians.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string key = Key(r);
            const double time = RatiosFromCpuTime() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            const double seconds = time / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (r.run_type == Run::RT_Iteration) {
                FTimes[key].push_back(seconds);
                for (const auto& [name, counter] : r.counters)
                    FCounters[key][name].push_back(counter.value);
            } else if (r.aggregate_name == "median") {
                // Kept for a run that reports the aggregates alone
                // (--benchmark_report_aggregates_only).
                FAggregateTimes[key] = seconds;
                for (const auto& [name, counter] : r.counters)
                    FAggregateCounters[key][name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    static std::string Key(const Run& r)
    {
        return r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
    }

    bool Has(const std::string& name) const { return FTimes.count(name) || FAggregateTimes.count(name); }
    // Repetitions that ran without an error.
    int Repetitions(const std::string& name) const
    {
        const auto it = FTimes.find(name);
        return it == FTimes.end() ? 0 : static_cast<int>(it->second.size());
    }
    // The median time per iteration in seconds; NaN when the benchmark did not run.
    double Median(const std::string& name) const
    {
        const auto it = FTimes.find(name);
        if (it != FTimes.end())
            return MedianOf(it->second);
        const auto agg = FAggregateTimes.find(name);
        return agg != FAggregateTimes.end() ? agg->second : std::numeric_limits<double>::quiet_NaN();
    }
    // The median of a user counter over the repetitions; NaN when there is none.
    double CounterMedian(const std::string& name, const std::string& counter) const
    {
        const auto it = FCounters.find(name);
        if (it != FCounters.end()) {
            const auto c = it->second.find(counter);
            if (c != it->second.end())
                return MedianOf(c->second);
        }
        const auto agg = FAggregateCounters.find(name);
        if (agg != FAggregateCounters.end()) {
            const auto c = agg->second.find(counter);
            if (c != agg->second.end())
                return c->second;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Median of a over median of b; NaN when either is missing.
    double Ratio(const std::string& a, const std::string& b) const
    {
        const double ta = Median(a), tb = Median(b);
        return tb > 0 ? ta / tb : std::numeric_limits<double>::quiet_NaN();
    }

    // "ratios of medians (5 repetitions):", the count taken from the first
    // benchmark that ran.
    void PrintHeading(const char* what = nullptr) const
    {
        int repetitions = 0;
        for (const auto& [name, times] : FTimes)
            repetitions = std::max(repetitions, static_cast<int>(times.size()));
        std::printf("ratios of medians (%d repetitions%s)%s%s:\n", repetitions, RatiosFromCpuTime() ? ", CPU time" : "",
            what ? ", " : "", what ? what : "");
    }
    // "  a / b = 1.234 (goal ...)"; nothing when either did not run.
    void PrintRatio(const std::string& a, const std::string& b, const char* goal = nullptr) const
    {
        const double r = Ratio(a, b);
        if (std::isnan(r))
            return;
        std::printf("  %-34s / %-30s = %.3f", a.c_str(), b.c_str(), r);
        if (goal)
            std::printf(" (goal %s)", goal);
        std::printf("\n");
    }

private:
    static double MedianOf(std::vector<double> v)
    {
        if (v.empty())
            return std::numeric_limits<double>::quiet_NaN();
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> FTimes;
    std::map<std::string, std::map<std::string, std::vector<double>>> FCounters;
    std::map<std::string, double> FAggregateTimes;
    std::map<std::string, std::map<std::string, double>> FAggregateCounters;
};

} // namespace varnex::bench
