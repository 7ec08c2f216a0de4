#pragma once

// The console reporter of the benchmarks that print ratios: it keeps each
// benchmark's time per iteration, the fastest repetition (the least disturbed
// by other load on the machine) and, when repetitions are asked for, the median.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            const double t = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Iteration) {
                if (!Fastest.count(name) || t < Fastest[name])
                    Fastest[name] = t;
                for (const auto& [key, counter] : r.counters)
                    Counters[name][key] = counter.value;
            } else if (r.aggregate_name == "median") {
                Median[name] = t;
                for (const auto& [key, counter] : r.counters)
                    MedianCounters[name][key] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Fastest;
    std::map<std::string, double> Median;
    // The user counters of each benchmark: of its last run, and their medians.
    std::map<std::string, std::map<std::string, double>> Counters;
    std::map<std::string, std::map<std::string, double>> MedianCounters;
};
