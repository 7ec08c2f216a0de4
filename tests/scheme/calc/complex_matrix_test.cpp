/*
 * Tests TCMatrix, a complex matrix with one-based indices: sizing, copying, products, and
 * inversion with row exchanges. Results are checked against the identity through IdentityError.
 * They are also compared with test::LiteralInvertTo on matrices where that plain method is
 * accurate, and with the EMatrix texts raised for wrong sizes and for singular or non-finite
 * input. Random matrices come from fixed seeds, so every run checks the same numbers.
 */
#include "scheme/calc/complex_matrix.h"
#include "scheme/calc/literal_inverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace varnex {
namespace {

// The column count comes from the first row, so every row must be as long as it. An empty list
// gives a 0x0 matrix.
TCMatrix FromRows(std::initializer_list<std::initializer_list<TComplex>> rows)
{
    const int n = static_cast<int>(rows.size());
    const int m = n ? static_cast<int>(rows.begin()->size()) : 0;
    TCMatrix a(n, m);
    int i = 1;
    for (const auto& row : rows) {
        int j = 1;
        for (TComplex v : row)
            a.Put(i, j++, v);
        ++i;
    }
    return a;
}

// Random complex matrix with a dominant diagonal (well conditioned).
TCMatrix RandomMatrix(int n, unsigned seed, double dominance = 2.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    TCMatrix a(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            a.Put(i, j, CMake(d(gen), d(gen)));
    // Adds dominance*sqrt(n) + 0.5i to each diagonal entry. For n = 64 and the default 2.0 that is
    // 16 + 0.5i, against off-diagonal parts within ±1. With dominance 0.0 only 0.5i is added, and
    // the diagonal no longer dominates.
    for (int i = 1; i <= n; ++i)
        a.Put(i, i, CAdd(a.Get(i, i), CMake(dominance * std::sqrt(double(n)), 0.5)));
    return a;
}

// Largest |A*B - I| entry.
double IdentityError(const TCMatrix& a, const TCMatrix& b)
{
    TCMatrix c;
    a.Multiply(b, c);
    double worst = 0;
    for (int i = 1; i <= c.RowCount(); ++i)
        for (int j = 1; j <= c.ColCount(); ++j)
            worst = std::max(worst, CAbs(CSub(c.Get(i, j), CMake(i == j ? 1 : 0, 0))));
    return worst;
}

// Returns a marker text when nothing is thrown, so a missing error shows up as a mismatch.
// Exceptions other than EMatrix leave the test.
QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EMatrix& e) {
        return e.Message();
    }
    return QStringLiteral("<no EMatrix>");
}

TEST(ComplexMatrixTest, OneBasedAccessAndSize)
{
    TCMatrix a(2, 3);
    EXPECT_EQ(a.RowCount(), 2);
    EXPECT_EQ(a.ColCount(), 3);
    EXPECT_EQ(a.IndexBase(), 1);
    a.Put(2, 3, CMake(5, 6));
    // RowData is zero-based within the row, so [2] of row 1 is column 3.
    EXPECT_TRUE(CEqual(a.RowData(1)[2], CMake(5, 6)));
    a.SetSize(2, 3); // same size keeps the contents
    EXPECT_TRUE(CEqual(a.Get(2, 3), CMake(5, 6)));
    a.SetSize(3, 2); // another size zeroes them
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_TRUE(CIsZero(a.Get(i, j)));
}

TEST(ComplexMatrixTest, AssignCopiesSizeAndEntries)
{
    const TCMatrix a = FromRows({{CMake(1, 1), CMake(2, 0)}, {CMake(0, 3), CMake(4, -4)}});
    TCMatrix b(5, 5);
    // Assign replaces the 5x5 size of b with the 2x2 size of a.
    b.Assign(a);
    ASSERT_EQ(b.RowCount(), 2);
    ASSERT_EQ(b.ColCount(), 2);
    EXPECT_TRUE(CEqual(b.Get(2, 2), CMake(4, -4)));
}

TEST(ComplexMatrixTest, ProductOfKnownMatrices)
{
    const TCMatrix a = FromRows({{CMake(1, 0), CMake(0, 1), CMake(2, 0)}, {CMake(0, 0), CMake(1, 1), CMake(-1, 0)}});
    const TCMatrix b = FromRows({{CMake(1, 0), CMake(0, 0)}, {CMake(0, 1), CMake(1, 0)}, {CMake(1, 0), CMake(0, 2)}});
    TCMatrix c;
    a.Multiply(b, c);
    ASSERT_EQ(c.RowCount(), 2);
    ASSERT_EQ(c.ColCount(), 2);
    // row 1: 1*1 + i*i + 2*1 = 2 ; 0 + i*1 + 2*2i = 5i
    EXPECT_TRUE(CEqual(c.Get(1, 1), CMake(2, 0)));
    EXPECT_TRUE(CEqual(c.Get(1, 2), CMake(0, 5)));
    // row 2: (1+i)*i - 1 = -2 + i ; (1+i) - 2i = 1 - i
    EXPECT_TRUE(CEqual(c.Get(2, 1), CMake(-2, 1)));
    EXPECT_TRUE(CEqual(c.Get(2, 2), CMake(1, -1)));
    // The product may be stored into an operand.
    TCMatrix a2;
    a2.Assign(a);
    a2.Multiply(b, a2);
    EXPECT_TRUE(CEqual(a2.Get(2, 1), CMake(-2, 1)));
}

TEST(ComplexMatrixTest, ErrorTexts)
{
    TCMatrix a(2, 3), b(2, 3), c, d(2, 2);
    // A 2x3 times a 2x3 has mismatched inner sizes. The non-square check applies to both the
    // copying and the in-place inverse.
    EXPECT_EQ(MessageOf([&] { a.Multiply(b, c); }), QString::fromUtf8("Size matrix - Не верный размер матриц"));
    EXPECT_EQ(MessageOf([&] { a.InvertTo(c); }), QString::fromUtf8("Size matrix - Матрица не квадратная"));
    EXPECT_EQ(MessageOf([&] { a.Invert(); }), QString::fromUtf8("Size matrix - Матрица не квадратная"));
    // All-zero column.
    TCMatrix z = FromRows({{CMake(1, 0), CMake(0, 0), CMake(2, 0)}, {CMake(3, 0), CMake(0, 0), CMake(1, 0)},
        {CMake(0, 1), CMake(0, 0), CMake(1, 1)}});
    // The second column is all zero, so no row exchange can find a pivot there.
    EXPECT_EQ(MessageOf([&] { z.InvertTo(d); }), QString::fromUtf8("Size matrix - Матрица вырожденная"));
}

TEST(ComplexMatrixTest, SingularAndNonFiniteRaiseInsteadOfNaN)
{
    const QString singular = QString::fromUtf8(SMatrixSingular);
    // A floating network (no connection to ground): rows sum to zero, no zero entries.
    const TComplex y1 = CMake(2, -5), y2 = CMake(1, -3), y3 = CMake(0.5, -1);
    const TCMatrix laplacian = FromRows({{CAdd(y1, y3), CScale(y1, -1), CScale(y3, -1)},
        {CScale(y1, -1), CAdd(y1, y2), CScale(y2, -1)}, {CScale(y3, -1), CScale(y2, -1), CAdd(y2, y3)}});
    TCMatrix dest = FromRows({{CMake(7, 7)}});
    // Each row sums to zero, so the matrix is singular even though no entry is zero.
    EXPECT_EQ(MessageOf([&] { laplacian.InvertTo(dest); }), singular);
    // The destination keeps what it held.
    ASSERT_EQ(dest.RowCount(), 1);
    EXPECT_TRUE(CEqual(dest.Get(1, 1), CMake(7, 7)));

    // Two equal rows without any zero entry: the literal test cannot see it.
    const TCMatrix twoEqual = FromRows({{CMake(1, 1), CMake(2, 0)}, {CMake(1, 1), CMake(2, 0)}});
    EXPECT_EQ(MessageOf([&] { twoEqual.InvertTo(dest); }), singular);

    // A NaN or an infinite entry raises the same singular error.
    TCMatrix withNaN = FromRows({{CMake(1, 0), CMake(0, 0)}, {CMake(0, 0), CMake(std::nan(""), 0)}});
    EXPECT_EQ(MessageOf([&] { withNaN.Invert(); }), singular);
    TCMatrix withInf = FromRows({{CMake(HUGE_VAL, 0)}});
    EXPECT_EQ(MessageOf([&] { withInf.Invert(); }), singular);
}

TEST(ComplexMatrixTest, EmptyMatrixInverts)
{
    // A 0x0 matrix inverts to 0x0, and the 3x3 size of the destination is replaced.
    TCMatrix a, b(3, 3);
    a.InvertTo(b);
    EXPECT_EQ(b.RowCount(), 0);
    EXPECT_EQ(b.ColCount(), 0);
    a.Invert();
    EXPECT_EQ(a.RowCount(), 0);
}

TEST(ComplexMatrixTest, ZeroPivotNeedsRowExchange)
{
    // Entry (1,1) is zero, so the inversion must exchange rows. The swap matrix is its own
    // inverse.
    const TCMatrix a = FromRows({{CMake(0, 0), CMake(1, 0)}, {CMake(1, 0), CMake(0, 0)}});
    TCMatrix inv;
    a.InvertTo(inv);
    EXPECT_TRUE(CEqual(inv.Get(1, 1), ComplexZero));
    EXPECT_TRUE(CEqual(inv.Get(1, 2), CMake(1, 0)));
    EXPECT_TRUE(CEqual(inv.Get(2, 1), CMake(1, 0)));
    EXPECT_TRUE(CEqual(inv.Get(2, 2), ComplexZero));

    // A 3x3 permutation-like matrix with complex entries.
    const TCMatrix b = FromRows({{CMake(0, 0), CMake(0, 2), CMake(0, 0)}, {CMake(0, 0), CMake(0, 0), CMake(4, 0)},
        {CMake(1, 1), CMake(0, 0), CMake(0, 0)}});
    b.InvertTo(inv);
    EXPECT_LT(IdentityError(b, inv), 1e-15);
}

TEST(ComplexMatrixTest, NearZeroPivotIsAccurate)
{
    // The plain method divides by 1e-20 and loses the (1,1) entry completely.
    const TCMatrix a = FromRows({{CMake(1e-20, 0), CMake(1, 0)}, {CMake(1, 0), CMake(1, 0)}});
    TCMatrix inv, literal;
    a.InvertTo(inv);
    // The exact inverse of [[e,1],[1,1]] is [[1,-1],[-1,e]]/(e-1). For e = 1e-20 that is about
    // [[-1,1],[1,-e]], which these checks compare entry by entry.
    EXPECT_NEAR(inv.Get(1, 1).Re, -1.0, 1e-15);
    EXPECT_NEAR(inv.Get(1, 2).Re, 1.0, 1e-15);
    EXPECT_NEAR(inv.Get(2, 1).Re, 1.0, 1e-15);
    EXPECT_NEAR(inv.Get(2, 2).Re, -1e-20, 1e-30);
    EXPECT_LT(IdentityError(a, inv), 1e-15);
    test::LiteralInvertTo(a, literal);
    // An error above 0.5 for the plain method shows that this case needs the pivoting.
    EXPECT_GT(IdentityError(a, literal), 0.5);
}

TEST(ComplexMatrixTest, InverseGivesIdentityUpTo200)
{
    for (int n : {1, 2, 3, 7, 20, 64, 200}) {
        SCOPED_TRACE(n);
        const TCMatrix a = RandomMatrix(n, 1000 + n);
        TCMatrix inv;
        a.InvertTo(inv);
        EXPECT_LT(IdentityError(a, inv), 1e-12);
        EXPECT_LT(IdentityError(inv, a), 1e-12);
        // In place gives the same numbers.
        TCMatrix b;
        b.Assign(a);
        b.Invert();
        // In-place and copying inversion must agree exactly, not just within a tolerance.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                ASSERT_TRUE(CEqual(b.Get(i, j), inv.Get(i, j)));
    }
}

TEST(ComplexMatrixTest, PivotingNeededWithoutDominance)
{
    // Random matrices with no dominant diagonal need real row exchanges.
    for (unsigned seed : {1u, 2u, 3u}) {
        const TCMatrix a = RandomMatrix(40, seed, 0.0);
        TCMatrix inv;
        a.InvertTo(inv);
        EXPECT_LT(IdentityError(a, inv), 1e-10);
    }
}

// Largest entry difference relative to the largest entry.
double RelativeDifference(const TCMatrix& a, const TCMatrix& b)
{
    double diff = 0, scale = 0;
    for (int i = 1; i <= a.RowCount(); ++i)
        for (int j = 1; j <= a.ColCount(); ++j) {
            diff = std::max(diff, CAbs(CSub(a.Get(i, j), b.Get(i, j))));
            scale = std::max(scale, CAbs(a.Get(i, j)));
        }
    // Dividing by the largest entry of a makes the bound independent of the scale of the matrix.
    return diff / scale;
}

TEST(ComplexMatrixTest, SameResultAsThePlainMethod)
{
    // The dominant diagonal keeps the plain method accurate, so its result can serve as the
    // reference.
    for (int n : {2, 5, 30, 90}) {
        SCOPED_TRACE(n);
        const TCMatrix a = RandomMatrix(n, 77 + n);
        TCMatrix ours, literal;
        a.InvertTo(ours);
        test::LiteralInvertTo(a, literal);
        EXPECT_LT(RelativeDifference(literal, ours), 1e-13);
    }
}

// Nodal admittance matrix of a chain of n nodes fed from a source shunt, with a
// fault shunt of 1e12 at one node: the matrix the fault calculation inverts.
TEST(ComplexMatrixTest, NodalMatrixWithFaultShunt)
{
    const int n = 30;
    // Builds a tridiagonal admittance matrix. Each line adds yLine to both of its diagonal entries
    // and -yLine to the pair between them, and node 1 also gets the source admittance.
    TCMatrix y(n, n);
    const TComplex ySource = CInv(CMake(1e-6, 0.3969));
    const TComplex yLine = CInv(CMake(0.2, 0.08));
    y.Put(1, 1, ySource);
    for (int i = 1; i < n; ++i) {
        y.Put(i, i, CAdd(y.Get(i, i), yLine));
        y.Put(i + 1, i + 1, CAdd(y.Get(i + 1, i + 1), yLine));
        y.Put(i, i + 1, CSub(y.Get(i, i + 1), yLine));
        y.Put(i + 1, i, y.Get(i, i + 1));
    }
    for (int fault : {1, 15, n}) {
        SCOPED_TRACE(fault);
        TCMatrix z;
        z.Assign(y);
        // Adding 1e12 to one diagonal entry makes that row far larger than the rest.
        z.Put(fault, fault, CAdd(z.Get(fault, fault), CMake(1e12, 0)));
        TCMatrix ours, literal;
        z.InvertTo(ours);
        test::LiteralInvertTo(z, literal);
        EXPECT_LT(RelativeDifference(literal, ours), 1e-12);
        // The faulted row: Z'[f][1] = Z[f][1] / (1 + 1e12 Z[f][f]), tiny but accurate.
        for (int j = 1; j <= n; ++j) {
            const TComplex a = ours.Get(fault, j), b = literal.Get(fault, j);
            // Each entry of the faulted row must match within 1e-9 of its own size, not just of
            // the largest entry.
            EXPECT_LT(CAbs(CSub(a, b)), 1e-9 * CAbs(b)) << j;
        }
    }
}

} // namespace
} // namespace varnex
