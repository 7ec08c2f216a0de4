// File-mask matching with masks that would hang a backtracking matcher, each
// against the price of upper-casing the same name (which every match pays):
// - 200 stars against a 10 000-character name: as cheap as reading the name
//   (goal: at most 3 times the upper-casing);
// - a star, a run of 99 letters that almost matches everywhere, and a star,
//   against 10 000 of those letters: the worst a run can cost, name length
//   times run length, still a bounded walk (goal: under 100 times the
//   upper-casing; about 23 measured);
// - 100 runs of "A" between stars, then a run "B" between stars that is not
//   there, against the same letters: every run at its leftmost place, then the
//   search for "B" over the rest of the name, one pass in all, and a miss
//   (goal: at most 3 times the upper-casing).
// Ratios of the medians of the repetitions are printed at the end.
#include "platform/file_mask.h"

#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <QString>

using namespace varnex;

namespace {

constexpr int NameLength = 10000;

const QString& LongName()
{
    static const QString name(NameLength, QChar(u'а'));
    return name;
}

void BM_UpperCaseName(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LongName().toUpper());
}
BENCHMARK(BM_UpperCaseName);

void Match(benchmark::State& state, const QString& maskText, bool expected)
{
    const TFileMask mask(maskText);
    for (auto _ : state) {
        const bool matched = mask.Matches(LongName());
        benchmark::DoNotOptimize(matched);
        if (matched != expected) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
}

void BM_TwoHundredStars(benchmark::State& state) { Match(state, QString(200, QChar(u'*')), true); }
BENCHMARK(BM_TwoHundredStars);

void BM_AlmostMatchingRun(benchmark::State& state)
{
    Match(state, QStringLiteral("*") + QString(99, QChar(u'А')) + QStringLiteral("Б*"), false);
}
BENCHMARK(BM_AlmostMatchingRun);

void BM_HundredRunsAndAMiss(benchmark::State& state)
{
    QString mask;
    for (int i = 0; i < 100; ++i)
        mask += QStringLiteral("*А");
    // The "Б" between stars, not at the end: a final run would be checked at
    // the name's end first and miss at once, without walking the runs.
    Match(state, mask + QStringLiteral("*Б*"), false);
}
BENCHMARK(BM_HundredRunsAndAMiss);

} // namespace

int main(int argc, char** argv)
{
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_TwoHundredStars", "BM_UpperCaseName", "<= 3");
    reporter.PrintRatio("BM_AlmostMatchingRun", "BM_UpperCaseName", "< 100: name x run");
    reporter.PrintRatio("BM_HundredRunsAndAMiss", "BM_UpperCaseName", "<= 3");
    benchmark::Shutdown();
    return 0;
}
