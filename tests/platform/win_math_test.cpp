/*
 * Pins down the edge rules of the integer helpers: how MulDiv rounds and its -1 on failure, how
 * Round sends halves to even and saturates, and that rectangles leave out their right and bottom
 * edges.
 */
#include "platform/geometry.h"
#include "platform/win_math.h"

#include <gtest/gtest.h>

using namespace varnex;

// 1500*100/100000 is 1.5 and gives 2, and -7*-1/-2 is -3.5 and gives -4. A zero divisor gives -1,
// and so does a quotient past INT32_MAX such as INT32_MAX*2/1.
TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsFailureAsMinusOne)
{
    struct Case {
        int32_t a, b, c, expected;
    } cases[] = {
        {1000, 100, 100000, 1},
        {1500, 100, 100000, 2},
        {500, 100, 100000, 1},
        {-1500, 100, 100000, -2},
        {-500, 100, 100000, -1},
        {1499, 100, 100000, 1},
        {1, 100000, 100, 1000},
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {7, -1, 2, -4},
        {-7, -1, -2, -4},
        {5, 5, 0, -1},
        {INT32_MAX, 2, 1, -1},
        {INT32_MIN, 1, 1, INT32_MIN},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Round, HalvesGoToEven)
{
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(-3.5), -4);
    EXPECT_EQ(Round(2.4999), 2);
    // A value past the 64-bit range saturates at INT64_MAX.
    EXPECT_EQ(Round(1e30), INT64_MAX);
}

TEST(Rectangles, RightAndBottomAreExclusive)
{
    const TRect r = Rect(0, 0, 10, 5);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_TRUE(r.Contains(Point(9, 4)));
    EXPECT_FALSE(r.Contains(Point(10, 4)));
    EXPECT_FALSE(r.Contains(Point(9, 5)));
    // The second rectangle only touches at x = 10, so the intersection is the default empty TRect.
    EXPECT_EQ(IntersectRect(r, Rect(10, 0, 20, 5)), TRect{});
    EXPECT_EQ(IntersectRect(r, Rect(5, 2, 20, 20)), Rect(5, 2, 10, 5));
    EXPECT_EQ(UnionRect(TRect{}, r), r);
    EXPECT_EQ(UnionRect(r, Rect(-1, 3, 2, 8)), Rect(-1, 0, 10, 8));
}
