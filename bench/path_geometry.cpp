// Path routines on drawing-sized paths, each against a reference in the same run:
// - the well-made check every edit makes first, against a walk over the same
//   path (bounds of a long polyline);
// - a stroke hit test that stops at its first hit, against the full nearest-point
//   search over the same path;
// - adaptive flattening of curves to within one unit (a thousandth of a pixel
//   at 100 %), against uniform 64-step sampling of the same curves. Not a race
//   of equals: one unit asks for far more points a curve than the sampling's
//   64, and the adaptive walk costs tens of times as much; the pair shows what
//   that precision costs;
// - the same flattening to within half a pixel (what the SVG export asks for),
//   against uniform sampling with as many steps as that tolerance needs (the
//   step count from the curve's second differences, Wang's formula): the cost
//   of adapting at equal accuracy. Adapting is not the cheaper way here either
//   (its flatness test at every step costs more than the points it saves on
//   these evenly bent curves).
// Ratios of the medians of the repetitions are printed at the end.
#include "vector/path_geometry.h"

#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <algorithm>

#include <cmath>

using namespace varnex;

namespace {

void Polyline(int n, TPointArray& p, TPointTypeArray& t)
{
    p.clear();
    t.clear();
    for (int i = 0; i < n; ++i) {
        p.push_back({i * 1000, (i % 2) * 5000});
        t.push_back(i + 1 == n ? ptEndNode : ptNode);
    }
}

// n curves of a wavy outline, each about 100 mm (100000 units) long.
void Curves(int n, TPointArray& p, TPointTypeArray& t)
{
    p.clear();
    t.clear();
    for (int i = 0; i < n; ++i) {
        const int x = i * 100000;
        p.insert(p.end(), {{x, 0}, {x + 30000, 60000}, {x + 70000, -60000}});
        t.insert(t.end(), {ptNode, ptControl, ptControl});
    }
    p.push_back({n * 100000, 0});
    t.push_back(ptEndNode);
}

void BM_CheckPathArrays(benchmark::State& state)
{
    TPointArray p;
    TPointTypeArray t;
    Polyline(int(state.range(0)), p, t);
    for (auto _ : state)
        benchmark::DoNotOptimize(IsPathWellMade(p, t));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckPathArrays)->Arg(10000);

void BM_PathBounds(benchmark::State& state)
{
    TPointArray p;
    TPointTypeArray t;
    Polyline(int(state.range(0)), p, t);
    TRect r;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPathBounds(p, t, r));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PathBounds)->Arg(10000);

void BM_HitFirstSegment(benchmark::State& state)
{
    TPointArray p;
    TPointTypeArray t;
    Polyline(int(state.range(0)), p, t);
    for (auto _ : state)
        benchmark::DoNotOptimize(PointOnPath(p, t, {500, 2500}, nullptr, nullptr, 100, false, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HitFirstSegment)->Arg(10000);

void BM_NearestFullWalk(benchmark::State& state)
{
    TPointArray p;
    TPointTypeArray t;
    Polyline(int(state.range(0)), p, t);
    TNearestPointInfo nearest;
    for (auto _ : state)
        benchmark::DoNotOptimize(PointOnPath(p, t, {500, 2500}, nullptr, &nearest, 100, false, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NearestFullWalk)->Arg(10000);

void FlattenAdaptive(benchmark::State& state, float flatness)
{
    TPointArray p0;
    TPointTypeArray t0;
    Curves(int(state.range(0)), p0, t0);
    size_t points = 0;
    for (auto _ : state) {
        TPointArray p = p0;
        TPointTypeArray t = t0;
        FlattenPath(p, t, nullptr, flatness);
        points = p.size();
    }
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each curve sampled at steps(curve) evenly spaced parameters.
template <class TSteps>
void FlattenUniform(benchmark::State& state, TSteps steps)
{
    TPointArray p0;
    TPointTypeArray t0;
    Curves(int(state.range(0)), p0, t0);
    size_t points = 0;
    for (auto _ : state) {
        TPointArray out;
        out.push_back(p0[0]);
        for (size_t i = 0; i + 3 < p0.size(); i += 3) {
            const int n = steps(&p0[i]);
            for (int s = 1; s <= n; ++s) {
                const float u = float(s) / float(n), v = 1 - u;
                const float b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
                out.push_back(
                    {int32_t(std::lrint(b0 * p0[i].X + b1 * p0[i + 1].X + b2 * p0[i + 2].X + b3 * p0[i + 3].X)),
                        int32_t(std::lrint(b0 * p0[i].Y + b1 * p0[i + 1].Y + b2 * p0[i + 2].Y + b3 * p0[i + 3].Y))});
            }
        }
        points = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Half a pixel at 100 %, as the SVG export flattens.
constexpr float HalfPixelFlatness = 0.002f;
constexpr double HalfPixel = 500;

// The steps that keep uniform sampling of a cubic within tolerance of it:
// n = ceil(sqrt(3/4 * M / tolerance)), M the largest second difference of
// the control points.
int WangSteps(const TPoint* c, double tolerance)
{
    double m = 0;
    for (int k = 0; k < 2; ++k) {
        const double dx = double(c[k].X) - 2.0 * c[k + 1].X + c[k + 2].X;
        const double dy = double(c[k].Y) - 2.0 * c[k + 1].Y + c[k + 2].Y;
        m = std::max(m, std::hypot(dx, dy));
    }
    return std::max(1, int(std::ceil(std::sqrt(0.75 * m / tolerance))));
}

void BM_FlattenAdaptive(benchmark::State& state) { FlattenAdaptive(state, 1); }
BENCHMARK(BM_FlattenAdaptive)->Arg(1000);

void BM_FlattenUniformReference(benchmark::State& state)
{
    FlattenUniform(state, [](const TPoint*) { return 64; });
}
BENCHMARK(BM_FlattenUniformReference)->Arg(1000);

void BM_FlattenAdaptiveHalfPixel(benchmark::State& state) { FlattenAdaptive(state, HalfPixelFlatness); }
BENCHMARK(BM_FlattenAdaptiveHalfPixel)->Arg(1000);

void BM_FlattenUniformHalfPixel(benchmark::State& state)
{
    FlattenUniform(state, [](const TPoint* c) { return WangSteps(c, HalfPixel); });
}
BENCHMARK(BM_FlattenUniformHalfPixel)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_CheckPathArrays/10000", "BM_PathBounds/10000");
    reporter.PrintRatio("BM_HitFirstSegment/10000", "BM_NearestFullWalk/10000");
    reporter.PrintRatio(
        "BM_FlattenAdaptive/1000", "BM_FlattenUniformReference/1000", "none: one unit against 64 steps");
    reporter.PrintRatio("BM_FlattenAdaptiveHalfPixel/1000", "BM_FlattenUniformHalfPixel/1000");
    benchmark::Shutdown();
    return 0;
}
