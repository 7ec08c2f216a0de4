// The whole calculation of a network (checks, energising, normal mode, faults at
// every node, scaling, protection zones) on networks of six shapes (radial, rings
// and random ties, each with and without consumers) from 400 to 3200 nodes,
// against plain sparse programs on the same networks in the same run: the
// admittance matrix factorised once (KLU, and Eigen's SparseLU), the normal mode
// and one solve per faulted node, nothing else. The per-node copy-and-invert fault
// calculation of the tests runs at 100 nodes as well. At the end the run prints,
// from the medians of its repetitions, the whole calculation's time over the plain
// KLU program's at 1600 nodes and the growth exponents from 400 nodes of both, per
// shape; virt_mash_fit.py does the same from the JSON output of a run.
#include "ratio_reporter.h"
#include "tests/scheme/calc/virt_net.h"
#include "tests/scheme/calc/virt_reference.h"

#include <Eigen/SparseLU>
#include <benchmark/benchmark.h>
#include <klu.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace varnex;

struct Network {
    test::TTestNet Net;
    TVirtMash Mash;
    TVirtMashParams Params;
    // Args: nodes, shape (0 radial, 1 rings, 2 random ties), consumers, UseMotor.
    explicit Network(const benchmark::State& state)
    {
        test::ShapedNetwork(Net, 7, static_cast<int>(state.range(0)), static_cast<test::TNetShape>(state.range(1)),
            state.range(2) != 0);
        Params.UseMotor = state.range(3) != 0;
    }
};

void Counters(benchmark::State& state, const TVirtMash& m)
{
    state.counters["nodes"] = static_cast<double>(m.Nodes.size());
    state.counters["branches"] = static_cast<double>(m.Branches.size());
    state.SetComplexityN(static_cast<int64_t>(m.Nodes.size()));
}

void BM_VirtMashRun(benchmark::State& state)
{
    Network n(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(n.Mash.Run(&n.Net, n.Params));
    Counters(state, n.Mash);
}

// The tests' reference: a full factorisation of the faulted matrix per fault.
void BM_LiteralRun(benchmark::State& state)
{
    Network n(state);
    if (!test::PrepareNetwork(n.Mash, &n.Net, n.Params))
        throw std::runtime_error("the network does not build");
    for (auto _ : state)
        benchmark::DoNotOptimize(test::TVirtReference(n.Mash, n.Params.UseMotor).Run());
    Counters(state, n.Mash);
}

// 6400 nodes of every shape, once each: run in the Debug ASan tree
// (--benchmark_filter=Large) to show that the largest networks run to the end there.
void BM_VirtMashRunLarge(benchmark::State& state)
{
    Network n(state);
    for (auto _ : state)
        if (!n.Mash.Run(&n.Net, n.Params))
            state.SkipWithError("the network does not build");
    Counters(state, n.Mash);
}

// The network's admittance entries (0-based), sources' injections and the faulted
// nodes, taken from the machine's records once they are in the base.
struct PlainNetwork {
    int n = 0;
    std::vector<int> rows, cols;
    std::vector<std::complex<double>> values;
    std::vector<std::complex<double>> injections;
    std::vector<int> faulted;
    explicit PlainNetwork(TVirtMash& m)
    {
        n = static_cast<int>(m.Nodes.size());
        auto add = [&](int r, int c, std::complex<double> v) {
            rows.push_back(r);
            cols.push_back(c);
            values.push_back(v);
        };
        for (const TVirtBranch* b : m.Branches) {
            if (b->Node1 == b->Node2)
                continue;
            const std::complex<double> y(b->YBase.Re, b->YBase.Im);
            const int i = b->Node1->Index - 1;
            add(i, i, y);
            if (b->Node2 && !IsGroundNode(b->Node2)) {
                const int j = b->Node2->Index - 1;
                add(j, j, y);
                add(i, j, -y);
                add(j, i, -y);
            }
        }
        injections.assign(static_cast<size_t>(n), 0.0);
        for (const TVirtSource& s : m.Sources)
            injections[static_cast<size_t>(s.Node->Index - 1)] +=
                std::complex<double>(s.Node->J.Re, s.Node->J.Im) / s.Node->K;
        for (const TVirtNode* node : m.Nodes)
            if (!HasFlag(node->Flags, nfNoFault))
                faulted.push_back(node->Index - 1);
    }
};

std::unique_ptr<PlainNetwork> PreparePlain(benchmark::State& state, Network& net)
{
    if (!test::PrepareNetwork(net.Mash, &net.Net, net.Params))
        throw std::runtime_error("the network does not build");
    Counters(state, net.Mash);
    return std::make_unique<PlainNetwork>(net.Mash);
}

void BM_PlainSparseEigen(benchmark::State& state)
{
    Network net(state);
    const auto p = PreparePlain(state, net);
    using Mat = Eigen::SparseMatrix<std::complex<double>>;
    using Vec = Eigen::VectorXcd;
    const double yf = VirtFaultAdmittance;
    for (auto _ : state) {
        std::vector<Eigen::Triplet<std::complex<double>>> t;
        t.reserve(p->values.size());
        for (size_t k = 0; k < p->values.size(); ++k)
            t.emplace_back(p->rows[k], p->cols[k], p->values[k]);
        Mat y(p->n, p->n);
        y.setFromTriplets(t.begin(), t.end());
        Eigen::SparseLU<Mat> lu;
        lu.compute(y);
        Vec b = Eigen::Map<const Vec>(p->injections.data(), p->n);
        const Vec u0 = lu.solve(b);
        double sum = 0;
        Vec e = Vec::Zero(p->n);
        for (int i : p->faulted) {
            e[i] = 1.0;
            const Vec z = lu.solve(e);
            e[i] = 0.0;
            sum += std::abs(u0[i] / (1.0 + yf * z[i]) * yf);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The plain program once: the matrix compressed, factorised, the normal mode and
// one solve per faulted node.
double PlainKluOnce(const PlainNetwork& p)
{
    const double yf = VirtFaultAdmittance;
    // Compressed columns, duplicates summed.
    std::vector<std::vector<std::pair<int, std::complex<double>>>> colsOf(static_cast<size_t>(p.n));
    for (size_t k = 0; k < p.values.size(); ++k) {
        auto& c = colsOf[static_cast<size_t>(p.cols[k])];
        bool found = false;
        for (auto& [r, v] : c)
            if (r == p.rows[k]) {
                v += p.values[k];
                found = true;
            }
        if (!found)
            c.push_back({p.rows[k], p.values[k]});
    }
    std::vector<int> ap{0}, ai;
    std::vector<std::complex<double>> ax;
    for (auto& c : colsOf) {
        std::sort(c.begin(), c.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [r, v] : c) {
            ai.push_back(r);
            ax.push_back(v);
        }
        ap.push_back(static_cast<int>(ai.size()));
    }
    klu_common common;
    klu_defaults(&common);
    klu_symbolic* sym = klu_analyze(p.n, ap.data(), ai.data(), &common);
    klu_numeric* num = klu_z_factor(ap.data(), ai.data(), reinterpret_cast<double*>(ax.data()), sym, &common);
    std::vector<std::complex<double>> u0 = p.injections;
    klu_z_solve(sym, num, p.n, 1, reinterpret_cast<double*>(u0.data()), &common);
    std::vector<std::complex<double>> z(static_cast<size_t>(p.n));
    double sum = 0;
    for (int i : p.faulted) {
        std::fill(z.begin(), z.end(), 0.0);
        z[static_cast<size_t>(i)] = 1.0;
        klu_z_solve(sym, num, p.n, 1, reinterpret_cast<double*>(z.data()), &common);
        sum += std::abs(u0[static_cast<size_t>(i)] / (1.0 + yf * z[static_cast<size_t>(i)]) * yf);
    }
    klu_z_free_numeric(&num, &common);
    klu_free_symbolic(&sym, &common);
    return sum;
}

void BM_PlainSparseKlu(benchmark::State& state)
{
    Network net(state);
    const auto p = PreparePlain(state, net);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainKluOnce(*p));
}

// The whole calculation and the plain program one after the other in each
// iteration: on a machine busy with other work both see the same load, so the
// ratio of their summed times moves less than the ratio of two benchmarks.
void BM_RunOverPlainInterleaved(benchmark::State& state)
{
    Network net(state);
    const auto p = PreparePlain(state, net);
    double run = 0, plain = 0;
    for (auto _ : state) {
        const double t0 = bench::IntervalSeconds();
        benchmark::DoNotOptimize(net.Mash.Run(&net.Net, net.Params));
        const double t1 = bench::IntervalSeconds();
        benchmark::DoNotOptimize(PlainKluOnce(*p));
        const double t2 = bench::IntervalSeconds();
        run += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["ratio"] = plain > 0 ? run / plain : 0;
}

// Every shape, with and without consumers, 400 to 3200 nodes.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int shape : {0, 1, 2})
        for (int consumers : {1, 0})
            for (int nodes : {400, 800, 1600, 3200})
                b->Args({nodes, shape, consumers, 0});
}

void EigenSizes(benchmark::internal::Benchmark* b)
{
    for (int shape : {0, 2})
        for (int nodes : {400, 800, 1600})
            b->Args({nodes, shape, 1, 0});
}

BENCHMARK(BM_PlainSparseKlu)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSparseEigen)->Apply(EigenSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunOverPlainInterleaved)->ArgsProduct({{1600}, {0, 1, 2}, {1, 0}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtMashRun)->Apply(Sizes)->Args({200, 2, 1, 1})->Args({1600, 2, 1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtMashRunLarge)
    ->ArgsProduct({{6400}, {0, 1, 2}, {1, 0}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralRun)->Args({100, 0, 1, 0})->Args({100, 2, 1, 0})->Unit(benchmark::kMillisecond);

// Least squares on the logarithms: time = c * nodes^k, nodes from the "nodes"
// counter, both medians; NaN with fewer than two sizes.
double GrowthExponent(const varnex::bench::TRatioReporter& reporter, const std::string& name, int shape, int consumers)
{
    std::vector<std::pair<double, double>> points;
    for (int size : {400, 800, 1600, 3200}) {
        const std::string key =
            name + "/" + std::to_string(size) + "/" + std::to_string(shape) + "/" + std::to_string(consumers) + "/0";
        const double t = reporter.Median(key), nodes = reporter.CounterMedian(key, "nodes");
        if (!std::isnan(t) && !std::isnan(nodes) && t > 0 && nodes > 0)
            points.emplace_back(std::log(nodes), std::log(t));
    }
    if (points.size() < 2)
        return std::nan("");
    double mx = 0, my = 0;
    for (const auto& [x, y] : points) {
        mx += x;
        my += y;
    }
    mx /= double(points.size());
    my /= double(points.size());
    double sxy = 0, sxx = 0;
    for (const auto& [x, y] : points) {
        sxy += (x - mx) * (y - my);
        sxx += (x - mx) * (x - mx);
    }
    return sxy / sxx;
}

} // namespace

int main(int argc, char** argv)
{
    varnex::bench::InitializeBenchmarks(&argc, argv);
    varnex::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintHeading("the whole calculation over the plain KLU program at 1600 nodes");
    const char* const shapes[] = {"radial", "rings", "ties"};
    for (int shape = 0; shape < 3; ++shape)
        for (int consumers : {1, 0}) {
            const std::string args = "/1600/" + std::to_string(shape) + "/" + std::to_string(consumers) + "/0";
            const double r = reporter.Ratio("BM_VirtMashRun" + args, "BM_PlainSparseKlu" + args);
            const double k = GrowthExponent(reporter, "BM_VirtMashRun", shape, consumers);
            const double kPlain = GrowthExponent(reporter, "BM_PlainSparseKlu", shape, consumers);
            const double interleaved = reporter.CounterMedian("BM_RunOverPlainInterleaved" + args, "ratio");
            if (std::isnan(r) && std::isnan(k) && std::isnan(interleaved))
                continue;
            std::printf(
                "  %-6s %-9s  ratio %.3f, interleaved %.3f (goal at most 1.5)  exponent from 400 nodes %.2f "
                "(goal at most 2.1), plain KLU's %.2f\n",
                shapes[shape], consumers ? "consumers" : "none", r, interleaved, k, kPlain);
        }
    benchmark::Shutdown();
    return 0;
}
