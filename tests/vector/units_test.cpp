/*
 * Tests unit scaling and conversion between pixels and units, then class inheritance through
 * VARNEX_CLASS and rectangle normalization and size.
 */
#include "platform/object.h"
#include "vector/units.h"

#include <gtest/gtest.h>

using namespace varnex;

TEST(Units, ScaleRoundsLikeMulDiv)
{
    // The expected values fit value × scale / 100000 rounded half away from zero: 4000 × 250 gives
    // exactly 10, and 500 × 100 gives 0.5 and so 1.
    EXPECT_EQ(ApplyScale(1000, 100), 1);
    EXPECT_EQ(ApplyScale(1500, 100), 2);
    EXPECT_EQ(ApplyScale(500, 100), 1);
    EXPECT_EQ(ApplyScale(-1500, 100), -2);
    EXPECT_EQ(ApplyScale(4000, 250), 10);
    EXPECT_EQ(RemoveScale(1, 100), 1000);
    EXPECT_EQ(RemoveScale(3, 300), 1000);
    EXPECT_EQ(RemoveScale(1, 0), -1); // no division by zero
    EXPECT_EQ(PixelsToUnits(7), 7000);
    // Units to pixels divides by 1000 and truncates, so ±1999 gives ±1.
    EXPECT_EQ(UnitsToPixels(-1999), -1);
    EXPECT_EQ(UnitsToPixels(1999), 1);
}

namespace {
struct TBase : TObject {
    VARNEX_CLASS(TBase, TObject)
};
struct TDerived : TBase {
    VARNEX_CLASS(TDerived, TBase)
};
} // namespace

TEST(ClassHelpers, InheritanceAndRectangles)
{
    EXPECT_TRUE(ClassInheritsFrom(TDerived::StaticClass(), TBase::StaticClass()));
    EXPECT_TRUE(ClassInheritsFrom(TBase::StaticClass(), TBase::StaticClass()));
    EXPECT_FALSE(ClassInheritsFrom(TBase::StaticClass(), TDerived::StaticClass()));
    EXPECT_FALSE(ClassInheritsFrom(nullptr, TBase::StaticClass()));
    TDerived d;
    EXPECT_STREQ(d.ClassName(), "TDerived");
    EXPECT_EQ(NormalizeRect(Rect(10, 8, 2, 3)), Rect(2, 3, 10, 8));
    EXPECT_EQ(RectWidth(Rect(2, 3, 10, 8)), 8);
    EXPECT_EQ(RectHeight(Rect(2, 3, 10, 8)), 5);
}
