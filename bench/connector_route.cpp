// Connector routing: 10 000 random connector pairs (boxes of a drawing with
// link points on their edges) laid out afresh as orthogonal routes, against
// laying out the same connectors as straight two-point lines (the cheapest
// layout through the same entry point, arrays and all) in the same run.
#include "shapes/connector_route.h"

#include <benchmark/benchmark.h>
#include "ratio_reporter.h"

#include <random>
#include <vector>

using namespace varnex;

namespace {

// Builds count box pairs from the fixed seed 21, so both benchmarks and every run get the same
// geometry; a rejected pair does not add to the list, so the loop runs until count pairs are kept.
std::vector<TConnectorRouteParams> Connectors(int count)
{
    std::mt19937 rng(21);
    std::uniform_int_distribution<int32_t> coord(-500000, 500000), extent(5000, 60000), side(0, 3), along(0, 1000);
    auto onEdge = [&](const TRect& r, int s) {
        // Both coordinates are drawn on every call, whichever side is used; along picks a position
        // in thousandths, e.g. width 20000 and along 250 give x = Left + 5000.
        const int32_t x = r.Left + int32_t(int64_t(r.Width()) * along(rng) / 1000);
        const int32_t y = r.Top + int32_t(int64_t(r.Height()) * along(rng) / 1000);
        switch (s) {
        case lsTop: return TPoint{x, r.Top};
        case lsRight: return TPoint{r.Right, y};
        case lsBottom: return TPoint{x, r.Bottom};
        // Any side code other than top, right or bottom gives a point on the left edge.
        default: return TPoint{r.Left, y};
        }
    };
    std::vector<TConnectorRouteParams> list;
    while (int(list.size()) < count) {
        TConnectorRouteParams p;
        const int32_t ax = coord(rng), ay = coord(rng), bx = coord(rng), by = coord(rng);
        p.RectA = {ax, ay, ax + extent(rng), ay + extent(rng)};
        p.RectB = {bx, by, bx + extent(rng), by + extent(rng)};
        p.MinimalGap = 5000;
        // Pairs whose boxes come within 5000 of each other on both axes are drawn again, so the
        // boxes never touch or overlap.
        if (!IntersectRect(InflateRect(p.RectA, 5000, 5000), InflateRect(p.RectB, 5000, 5000)).IsEmpty())
            continue;
        p.LinkPointA = onEdge(p.RectA, side(rng));
        p.LinkPointB = onEdge(p.RectB, side(rng));
        p.Ortogonal = true;
        p.RerouteMode = rmAlways;
        list.push_back(p);
    }
    return list;
}

void Run(benchmark::State& state, bool ortogonal)
{
    // The list is built before the timed loop, and Ortogonal is overwritten so both benchmarks
    // route the very same pairs.
    std::vector<TConnectorRouteParams> list = Connectors(int(state.range(0)));
    for (TConnectorRouteParams& p : list)
        p.Ortogonal = ortogonal;
    // The arrays are reused by every call; summing their sizes into total keeps the routing from
    // being optimised away.
    TPointArray points;
    TPointTypeArray types;
    size_t total = 0;
    for (auto _ : state) {
        for (const TConnectorRouteParams& p : list) {
            benchmark::DoNotOptimize(BuildConnectorRoute(points, types, p));
            total += points.size();
        }
    }
    benchmark::DoNotOptimize(total);
    // One item is one connector laid out.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OrthogonalRoutes(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_OrthogonalRoutes)->Arg(10000);

void BM_StraightLinesReference(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_StraightLinesReference)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading();
    reporter.PrintRatio("BM_OrthogonalRoutes/10000", "BM_StraightLinesReference/10000");
    benchmark::Shutdown();
    return 0;
}
