/*
 * Checks the complex helpers against values worked out by hand: the four operations and their
 * real-valued variants, inversion of a nearly pure reactance with its round trip back to one,
 * exact zero and equality tests, and swapping.
 */
#include "scheme/calc/complex_number.h"

#include <gtest/gtest.h>

namespace varnex {
namespace {

// The default tolerance is absolute, so it suits results of order one; callers with larger or
// smaller values pass their own tol.
void ExpectNear(TComplex actual, double re, double im, double tol = 1e-15)
{
    EXPECT_NEAR(actual.Re, re, tol);
    EXPECT_NEAR(actual.Im, im, tol);
}

TEST(ComplexTest, ArithmeticAgainstHandValues)
{
    const TComplex a = CMake(3, 4), b = CMake(1, -2);
    ExpectNear(CAdd(a, b), 4, 2);
    ExpectNear(CSub(a, b), 2, 6);
    ExpectNear(CMul(a, b), 11, -2); // (3+4i)(1-2i) = 3 - 6i + 4i + 8
    ExpectNear(CDiv(a, b), -1, 2);  // (3+4i)/(1-2i) = (-5+10i)/5
    ExpectNear(CScale(a, -0.5), -1.5, -2);
    // 10 / (3+4i) = 10(3-4i) / 25 = 1.2 - 1.6i.
    ExpectNear(CRealDiv(10, CMake(3, 4)), 1.2, -1.6);
    ExpectNear(CDivReal(a, 4), 0.75, 1);
    // 1 / (2i) = -i / 2, so the real part is zero and the imaginary part -0.5.
    ExpectNear(CInv(CMake(0, 2)), 0, -0.5);
    EXPECT_DOUBLE_EQ(CAbs(a), 5);
    ExpectNear(CFromReal(7), 7, 0);
}

TEST(ComplexTest, DivisionBySmallComplex)
{
    // 1 / (1e-6 + 0.3969i): the source impedance of a 100 MVA supply.
    const TComplex z = CMake(1e-6, 0.3969);
    const TComplex y = CInv(z);
    // d is |z|², the denominator of the conjugate formula 1/z = conj(z) / |z|².
    const double d = 1e-12 + 0.3969 * 0.3969;
    EXPECT_NEAR(y.Re, 1e-6 / d, 1e-20);
    EXPECT_NEAR(y.Im, -0.3969 / d, 1e-12);
    const TComplex back = CMul(y, z);
    ExpectNear(back, 1, 0, 1e-15);
    // A divisor of magnitude 1e-150 still divides exactly (no scaling trick needed here).
    const TComplex q = CDiv(CMake(2e-150, 4e-150), CMake(1e-150, 0));
    ExpectNear(q, 2, 4, 1e-14);
}

TEST(ComplexTest, ComparisonsAreExact)
{
    // Zero tests are exact: even 1e-300 in either part is not zero.
    EXPECT_FALSE(CIsZero(CMake(1e-300, 0)));
    EXPECT_FALSE(CIsZero(CMake(0, -1e-300)));
    EXPECT_TRUE(CIsZero(ComplexZero));
    // Negative zero compares equal to zero, so it counts as zero.
    EXPECT_TRUE(CIsZero(CMake(-0.0, 0.0)));
    EXPECT_TRUE(CEqual(CMake(1, 2), CMake(1, 2)));
    EXPECT_FALSE(CEqual(CMake(1, 2), CMake(1, 2 + 1e-15)));
}

TEST(ComplexTest, SwapExchangesValues)
{
    TComplex a = CMake(1, 2), b = CMake(3, 4);
    CSwap(a, b);
    EXPECT_TRUE(CEqual(a, CMake(3, 4)));
    EXPECT_TRUE(CEqual(b, CMake(1, 2)));
}

} // namespace
} // namespace varnex
