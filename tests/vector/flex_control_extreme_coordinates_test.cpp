// Objects at the ends of the 32-bit document range: the conversions between
// an object's frame and the window, its scaled points and rotation stop at the
// ends of the range instead of wrapping.
#include "flex_paint_test_util.h"

#include "vector/flex_group.h"
#include "vector/flex_utils.h"

#include <climits>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexControlExtremeTest : public FlexPanelTest {
protected:
    FlexControlExtremeTest() { RegisterPaintTestClasses(); }
};

TEST_F(FlexControlExtremeTest, FarObjectsConvertWithoutWrapping)
{
    auto* box = NewObject<TTestPaintBox>(nullptr, {0, 0, 10000, 10000});
    auto* child = NewObject<TTestPaintBox>(box, {0, 0, 10000, 10000});
    box->SetLeft(INT32_MIN + 1000);
    box->SetTop(INT32_MIN + 10);
    child->SetLeft(INT32_MIN);
    ASSERT_EQ(child->GetDocRect().Left, INT32_MIN);
    // A window point a long way right of the object: its frame stops at the range's end.
    EXPECT_EQ(child->ClientToLocal({1000, 0}).X, INT32_MAX);
    EXPECT_EQ(child->LocalToClient({INT32_MIN, 0}).X, Panel.DocToClient({INT32_MIN, 0}).X);
    // A path object far out: its points scale and shift without wrapping.
    auto* path = NewObject<TTestPath>(nullptr, {0, 0, 10000, 10000});
    path->Points = {{INT32_MAX, INT32_MIN}, {0, 0}};
    path->Types = {ptNode, ptEndNode};
    path->SetLeft(INT32_MAX - 5);
    path->SetTop(-20);
    TPointArray points;
    path->GetScaledPoints(points, INT32_MAX, INT32_MIN, 100);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].X, INT32_MAX);
    EXPECT_EQ(points[0].Y, INT32_MIN);
}

// An object as wide as the range, away from the page's corner, and its child
// far out: painting sums their positions and sizes without wrapping (UBSan).
TEST_F(FlexControlExtremeTest, AnObjectAsWideAsTheRangePaints)
{
    ClientOfThePagesSize();
    auto* box = NewObject<TTestPaintBox>(nullptr, {0, 0, 10000, 10000});
    auto* child = NewObject<TTestPaintBox>(box, {0, 0, 10000, 10000});
    box->SetLeft(5000);
    box->SetTop(5000);
    box->SetWidth(INT32_MAX);
    box->SetHeight(INT32_MAX);
    child->SetLeft(INT32_MAX - 10);
    child->SetTop(INT32_MAX - 10);
    const QImage image = Panel.PaintWindow(Host.Client);
    EXPECT_FALSE(image.isNull());
}

// A document rectangle wider or taller than the range, or far from a parent
// at the other end of it, gives the object the widest size the range holds
// (UBSan).
TEST_F(FlexControlExtremeTest, ADocumentRectWiderThanTheRangeStopsAtItsEnds)
{
    auto* box = NewObject<TTestPaintBox>(nullptr, {0, 0, 10000, 10000});
    box->SetDocRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(box->GetLeft(), INT32_MIN);
    EXPECT_EQ(box->GetWidth(), INT32_MAX);
    EXPECT_EQ(box->GetHeight(), INT32_MAX);
    auto* parent = NewObject<TTestPaintBox>(nullptr, {0, 0, 10000, 10000});
    auto* child = NewObject<TTestPaintBox>(parent, {0, 0, 10000, 10000});
    parent->SetLeft(INT32_MIN);
    child->SetDocRect({INT32_MAX - 10, 0, INT32_MAX, 10});
    EXPECT_EQ(child->GetLeft(), INT32_MAX);
    EXPECT_EQ(child->GetWidth(), 10);
}

// A group near an end of the range whose members lie past it: refitted to
// them it ends at the end of the range, and ungrouped (here while its refit
// waits, as a placed library item is) they are put at the end instead of
// wrapping to the other one (UBSan).
TEST_F(FlexControlExtremeTest, MembersPastTheEndOfTheRangeStopAtIt)
{
    for (const int32_t groupLeft : {INT32_MAX - 10, INT32_MIN + 10}) {
        SCOPED_TRACE(groupLeft);
        const int32_t end = groupLeft > 0 ? INT32_MAX : INT32_MIN;
        const int32_t far = groupLeft > 0 ? 1000000 : -1000000;
        for (const bool refitWaits : {false, true}) {
            SCOPED_TRACE(refitWaits);
            auto* group = TFlexGroup::Create(&Panel, Scheme(), Layer());
            auto* member = NewObject<TTestPaintBox>(group, {0, 0, 10000, 10000});
            group->SetLeft(groupLeft);
            group->SetTop(groupLeft);
            if (refitWaits)
                group->BeginGroupUpdate();
            member->SetLeft(far);
            member->SetTop(far);
            if (!refitWaits) {
                EXPECT_EQ(group->GetLeft(), end);
                EXPECT_EQ(group->GetTop(), end);
            }
            Panel.UnselectAll();
            ASSERT_TRUE(Panel.Select(group));
            Panel.Ungroup();
            ASSERT_EQ(member->Parent(), Scheme());
            EXPECT_EQ(member->GetLeft(), end);
            EXPECT_EQ(member->GetTop(), end);
            member->Free();
        }
    }
}

TEST(FlexUtilsExtreme, RotationStopsAtTheEndsOfTheRange)
{
    EXPECT_EQ(RotatePoint({0, INT32_MAX}, {{INT32_MAX, 0}, 90, false}).X, INT32_MAX);
    EXPECT_EQ(RotatePoint({INT32_MIN, 0}, {{INT32_MAX, 0}, 0, true}).X, INT32_MAX);
}

} // namespace
