// Inversion of the complex matrix against Eigen's dense inverse of the same
// matrices (partial-pivoting LU), in the same run. The ratio of the two times is
// the figure of merit.
#include "scheme/calc/complex_matrix.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace varnex;

// A nodal-admittance-like matrix: a random meshed network of n nodes with a shunt
// to ground at every fifth node, so the matrix is symmetric and well conditioned.
TCMatrix NetworkMatrix(int n)
{
    std::mt19937 gen(4242 + n);
    std::uniform_real_distribution<double> r(0.05, 2.0);
    std::uniform_int_distribution<int> pick(1, n);
    TCMatrix y(n, n);
    auto stamp = [&](int i, int j, TComplex yb) {
        y.Put(i, i, CAdd(y.Get(i, i), yb));
        if (j > 0) {
            y.Put(j, j, CAdd(y.Get(j, j), yb));
            y.Put(i, j, CSub(y.Get(i, j), yb));
            y.Put(j, i, y.Get(i, j));
        }
    };
    for (int i = 2; i <= n; ++i)
        stamp(i, std::uniform_int_distribution<int>(1, i - 1)(gen), CInv(CMake(r(gen), r(gen))));
    for (int e = 0; e < n; ++e) {
        int i = pick(gen), j = pick(gen);
        if (i != j)
            stamp(i, j, CInv(CMake(r(gen), r(gen))));
    }
    for (int i = 1; i <= n; i += 5)
        stamp(i, 0, CInv(CMake(r(gen), r(gen))));
    // Fill the rest densely with small couplings so that both sides do full work.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (i != j && CIsZero(y.Get(i, j)))
                y.Put(i, j, CMake(1e-3 * r(gen), -1e-3 * r(gen)));
    return y;
}

void BM_TCMatrixInvert(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const TCMatrix y = NetworkMatrix(n);
    TCMatrix z;
    for (auto _ : state) {
        y.InvertTo(z);
        benchmark::DoNotOptimize(z.RowData(0));
    }
}

void BM_EigenInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const TCMatrix y = NetworkMatrix(n);
    Eigen::MatrixXcd a(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a(i, j) = {y.RowData(i)[j].Re, y.RowData(i)[j].Im};
    Eigen::MatrixXcd z;
    for (auto _ : state) {
        z = a.inverse();
        benchmark::DoNotOptimize(z.data());
    }
}

BENCHMARK(BM_TCMatrixInvert)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenInverse)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
