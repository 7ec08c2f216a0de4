// The whole calculation of a network (checks, energising, normal mode, faults at
// every node, scaling, protection zones) against the per-node copy-and-invert
// fault calculation on the same networks, in the same run.
#include "tests/scheme/virt_net.h"

#include <benchmark/benchmark.h>

namespace {

using namespace varnex;

struct Network {
    test::TTestNet Net;
    TVirtMash Mash;
    TVirtMashParams Params;
    Network(int nodes, bool meshed, bool useMotor)
    {
        test::RandomNetwork(Net, 7, nodes, meshed);
        Params.UseMotor = useMotor;
    }
};

void Counters(benchmark::State& state, const Network& n)
{
    state.counters["nodes"] = static_cast<double>(n.Mash.Nodes.size());
    state.counters["branches"] = static_cast<double>(n.Mash.Branches.size());
}

// Args: nodes, meshed, UseMotor.
void BM_VirtMashRun(benchmark::State& state)
{
    Network n(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(n.Mash.Run(&n.Net, n.Params));
    Counters(state, n);
}

void BM_LiteralRun(benchmark::State& state)
{
    Network n(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(test::LiteralRun(n.Mash, &n.Net, n.Params));
    Counters(state, n);
}

void Sizes(benchmark::internal::Benchmark* b, bool withLarge)
{
    for (int motor : {0, 1}) {
        b->Args({50, 0, motor})->Args({200, 0, motor});
        if (withLarge)
            b->Args({800, 0, motor});
        b->Args({200, 1, motor});
    }
}

BENCHMARK(BM_VirtMashRun)->Apply([](auto* b) { Sizes(b, true); })->Unit(benchmark::kMillisecond);
// The reference takes minutes at 800 nodes: it stops at 200.
BENCHMARK(BM_LiteralRun)->Apply([](auto* b) { Sizes(b, false); })->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
