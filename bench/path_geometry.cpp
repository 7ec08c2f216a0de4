// Path routines on drawing-sized paths, each against a reference in the same run:
// - the well-made check every edit makes first, against a walk over the same
//   path (bounds of a long polyline);
// - a stroke hit test that stops at its first hit, against the full nearest-point
//   search over the same path;
// - adaptive flattening of curves, against uniform 64-step sampling of the same
//   curves (what a fixed subdivision would cost).
#include "vector/path_geometry.h"

#include <benchmark/benchmark.h>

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

void BM_FlattenAdaptive(benchmark::State& state)
{
    TPointArray p0;
    TPointTypeArray t0;
    Curves(int(state.range(0)), p0, t0);
    size_t points = 0;
    for (auto _ : state) {
        TPointArray p = p0;
        TPointTypeArray t = t0;
        FlattenPath(p, t, nullptr, 1);
        points = p.size();
    }
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlattenAdaptive)->Arg(1000);

void BM_FlattenUniformReference(benchmark::State& state)
{
    TPointArray p0;
    TPointTypeArray t0;
    Curves(int(state.range(0)), p0, t0);
    for (auto _ : state) {
        TPointArray out;
        out.reserve(p0.size() / 3 * 64 + 1);
        out.push_back(p0[0]);
        for (size_t i = 0; i + 3 < p0.size(); i += 3) {
            for (int s = 1; s <= 64; ++s) {
                const float u = s / 64.0f, v = 1 - u;
                const float b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
                out.push_back({int32_t(std::lrint(b0 * p0[i].X + b1 * p0[i + 1].X + b2 * p0[i + 2].X + b3 * p0[i + 3].X)),
                               int32_t(std::lrint(b0 * p0[i].Y + b1 * p0[i + 1].Y + b2 * p0[i + 2].Y + b3 * p0[i + 3].Y))});
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlattenUniformReference)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
