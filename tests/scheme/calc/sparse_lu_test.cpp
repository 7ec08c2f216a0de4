#include "scheme/calc/sparse_lu.h"

#include <gtest/gtest.h>

#include <random>

namespace varnex {
namespace {

// A nodal-admittance-like matrix of n nodes: a random tree plus a few meshes, a
// shunt at every fifth node, every branch given as its four contributions.
std::vector<TSparseEntry> NetworkEntries(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> r(0.05, 2.0);
    std::vector<TSparseEntry> entries;
    auto branch = [&](int i, int j, TComplex y) {
        entries.push_back({i, i, y});
        if (j < 0)
            return;
        const TComplex minus = CMake(-y.Re, -y.Im);
        entries.push_back({j, j, y});
        entries.push_back({i, j, minus});
        entries.push_back({j, i, minus});
    };
    for (int i = 1; i < n; ++i)
        branch(i, std::uniform_int_distribution<int>(0, i - 1)(gen), CInv(CMake(r(gen), r(gen))));
    for (int m = 0; m < n / 4; ++m) {
        const int i = std::uniform_int_distribution<int>(0, n - 1)(gen);
        const int j = std::uniform_int_distribution<int>(0, n - 1)(gen);
        if (i != j)
            branch(i, j, CInv(CMake(r(gen), r(gen))));
    }
    for (int i = 0; i < n; i += 5)
        branch(i, -1, CInv(CMake(r(gen), r(gen))));
    return entries;
}

TEST(SparseLUTest, SolvesAndMultipliesAsTheDenseMatrix)
{
    const int n = 60;
    const std::vector<TSparseEntry> entries = NetworkEntries(n, 11);
    TCMatrix dense(n, n);
    for (const TSparseEntry& e : entries)
        dense.Put(e.Row + 1, e.Col + 1, CAdd(dense.Get(e.Row + 1, e.Col + 1), e.Value));
    TCMatrix inverse;
    dense.InvertTo(inverse);

    TSparseLU lu;
    lu.Factorize(n, entries);
    ASSERT_EQ(lu.Size(), n);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> r(-1, 1);
    std::vector<TComplex> b(n), x(n), back(n);
    for (TComplex& v : b)
        v = CMake(r(gen), r(gen));
    x = b;
    lu.Solve(x);
    lu.Multiply(x.data(), back.data());
    for (int i = 0; i < n; ++i) {
        TComplex expected = ComplexZero;
        for (int k = 0; k < n; ++k)
            expected = CAdd(expected, CMul(inverse.Get(i + 1, k + 1), b[k]));
        EXPECT_NEAR(CAbs(CSub(x[i], expected)), 0, 1e-10 * CAbs(expected)) << i;
        EXPECT_NEAR(CAbs(CSub(back[i], b[i])), 0, 1e-12) << i;
    }
}

// Columns solved together give the very numbers each gives solved alone (the
// fault calculation relies on it: its results do not depend on how many
// columns it solves at once), for every count of columns up to past KLU's
// group of four.
TEST(SparseLUTest, ColumnsSolvedTogetherEqualSolvesOfTheirOwn)
{
    const int n = 80;
    TSparseLU lu;
    lu.Factorize(n, NetworkEntries(n, 23));
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> r(-1, 1);
    for (int count : {1, 2, 3, 4, 5, 7, 9}) {
        SCOPED_TRACE("columns " + std::to_string(count));
        std::vector<TComplex> together(static_cast<size_t>(n * count));
        for (TComplex& v : together)
            v = CMake(r(gen), r(gen));
        const std::vector<TComplex> rhs = together;
        lu.Solve(together.data(), count);
        for (int c = 0; c < count; ++c) {
            std::vector<TComplex> alone(rhs.begin() + c * n, rhs.begin() + (c + 1) * n);
            lu.Solve(alone);
            for (int i = 0; i < n; ++i) {
                const TComplex a = alone[static_cast<size_t>(i)], t = together[static_cast<size_t>(c * n + i)];
                ASSERT_EQ(a.Re, t.Re) << c << " " << i;
                ASSERT_EQ(a.Im, t.Im) << c << " " << i;
            }
        }
    }
}

TEST(SparseLUTest, SingularAndMisplacedMatricesRaise)
{
    auto raises = [](int n, std::vector<TSparseEntry> entries, const char* text) {
        TSparseLU lu;
        try {
            lu.Factorize(n, entries);
            ADD_FAILURE() << "no EMatrix";
        } catch (const EMatrix& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(text));
        }
        EXPECT_EQ(lu.Size(), 0);
    };
    const TComplex one = CFromReal(1), minus = CFromReal(-1);
    // Two nodes joined by a branch with no path to ground: rows add up to zero.
    raises(2, {{0, 0, one}, {1, 1, one}, {0, 1, minus}, {1, 0, minus}}, SMatrixSingular);
    // A row with nothing in it.
    raises(2, {{0, 0, one}}, SMatrixSingular);
    // Contributions that cancel exactly.
    raises(1, {{0, 0, CMake(0, 1)}, {0, 0, CMake(0, -1)}}, SMatrixSingular);
    raises(1, {{0, 0, CMake(std::nan(""), 0)}}, SMatrixSingular);
    raises(2, {{0, 0, one}, {1, 2, one}}, SMatrixWrongSize);
    // An empty matrix is no error and solves nothing.
    TSparseLU lu;
    lu.Factorize(0, {});
    EXPECT_EQ(lu.Size(), 0);
}

} // namespace
} // namespace varnex
