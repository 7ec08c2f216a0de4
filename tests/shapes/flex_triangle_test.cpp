// The triangle: its corner table, Direction's range and storage, transforms,
// link points and anchor, and the cursor it is drawn with.

#include "shape_test_util.h"

#include "platform/cursors.h"
#include "shapes/flex_triangle.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexTriangleTest : public ShapeTest {};

// One row of the corner table: for a Direction, the three corners expected, the second of which is
// the apex.
struct TCornerCase {
    int32_t Direction;
    std::array<TPoint, 3> Corners; // in the box (10, 20, 110, 70)
};

TEST_F(FlexTriangleTest, CornerTablePointsInFourDirections)
{
    // Direction 0 points up, 1 right, 2 down and 3 left; the apex sits at the middle of the side
    // it points to, so 60 is 10 + 100/2 and 45 is 20 + 50/2.
    const TCornerCase cases[] = {
        {0, {{{10, 70}, {60, 20}, {110, 70}}}},
        {1, {{{10, 20}, {110, 45}, {10, 70}}}},
        {2, {{{10, 20}, {60, 70}, {110, 20}}}},
        {3, {{{110, 20}, {10, 45}, {110, 70}}}},
    };
    for (const TCornerCase& c : cases) {
        const auto corners = TFlexTriangle::Corners(c.Direction, {10, 20, 110, 70});
        ASSERT_TRUE(corners) << c.Direction;
        EXPECT_EQ(*corners, c.Corners) << c.Direction;
    }
    // Only 0 to 3 have corners: 4 and -1 give an empty result, not a wrapped direction.
    EXPECT_FALSE(TFlexTriangle::Corners(4, {0, 0, 10, 10}));
    EXPECT_FALSE(TFlexTriangle::Corners(-1, {0, 0, 10, 10}));
}

TEST_F(FlexTriangleTest, HalvesAreTruncated)
{
    // In the box 5..8 the width 3 halves to 1, so the apex X is 6, not 6.5.
    const auto corners = TFlexTriangle::Corners(0, {5, 0, 8, 3});
    ASSERT_TRUE(corners);
    EXPECT_EQ((*corners)[0].X, 5);
    EXPECT_EQ((*corners)[1].X, 6);
    EXPECT_EQ((*corners)[2].X, 8);
    // Negative boxes truncate toward zero as well.
    const auto negative = TFlexTriangle::Corners(0, {-8, 0, -5, 3});
    // Here too the half step is dropped toward Left: -8 plus 1 gives -7, not the -6 that halving
    // the sum -13 toward zero would give.
    EXPECT_EQ((*negative)[1].X, -7);
}

TEST_F(FlexTriangleTest, DirectionIsKeptInRangeAndStoredWhenNotUp)
{
    auto* t = New<TFlexTriangle>({0, 0, 30000, 30000});
    EXPECT_FALSE(t->Props().IsStored(t->DirectionProp));
    // Setting clamps rather than wraps: 7 becomes 3 and -2 becomes 0, not 2, and only a direction
    // other than up is stored.
    t->SetDirection(7);
    EXPECT_EQ(t->GetDirection(), 3);
    EXPECT_TRUE(t->Props().IsStored(t->DirectionProp));
    t->SetDirection(-2);
    EXPECT_EQ(t->GetDirection(), 0);
    EXPECT_FALSE(t->Props().IsStored(t->DirectionProp));
}

struct TTurnCase {
    const char* Name;
    int32_t Direction;
    int32_t Rotate;
    bool Mirror;
    int32_t Expected;
};

class FlexTriangleTurnTest : public ShapeTest, public ::testing::WithParamInterface<TTurnCase> {};

TEST_P(FlexTriangleTurnTest, DirectionFollowsTheTransform)
{
    const TTurnCase& c = GetParam();
    // The apex is recomputed from the direction and rectangle after the transform and must equal
    // the old apex moved by RotatePoint, so direction and rectangle have to change together.
    auto* t = New<TFlexTriangle>({0, 0, 40000, 20000});
    t->SetDirection(c.Direction);
    // The apex, where the transform takes it.
    const TTransformInfo info{{20000, 10000}, c.Rotate, c.Mirror};
    const auto before = TFlexTriangle::Corners(c.Direction, t->GetDocRect());
    t->Transform(info);
    EXPECT_EQ(t->GetDirection(), c.Expected);
    const auto after = TFlexTriangle::Corners(t->GetDirection(), t->GetDocRect());
    EXPECT_EQ((*after)[1], RotatePoint((*before)[1], info)) << "the apex moves with the transform";
}

// A quarter turn steps the direction down by one modulo 4 (Up90: 0 to 3, Left90: 3 to 2), and a
// mirror swaps only right and left. RightMirror90 yields 2 because the mirror (1 to 3) comes
// before the turn (3 to 2).
INSTANTIATE_TEST_SUITE_P(Turns, FlexTriangleTurnTest,
    ::testing::Values(TTurnCase{"Up90", 0, 90, false, 3}, TTurnCase{"Up270", 0, 270, false, 1},
        TTurnCase{"Up180", 0, 180, false, 2}, TTurnCase{"RightMirror", 1, 0, true, 3},
        TTurnCase{"LeftMirror", 3, 0, true, 1}, TTurnCase{"UpMirror", 0, 0, true, 0},
        TTurnCase{"DownMirror", 2, 0, true, 2}, TTurnCase{"RightMirror90", 1, 90, true, 2},
        TTurnCase{"Left90", 3, 90, false, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FlexTriangleTest, LinkPointsAreTheCornersAndTheAnchorIsTheApex)
{
    // Box 40000 by 20000 pointing right: corners (0,0), (40000,10000), (0,20000) in the box's own
    // frame; index 3, past the last, gives (0,0).
    auto* t = New<TFlexTriangle>({10000, 20000, 50000, 40000});
    t->SetDirection(1);
    ASSERT_EQ(t->GetLinkPointCount(), 3);
    EXPECT_EQ(t->GetLinkPoint(0), (TPoint{0, 0}));
    EXPECT_EQ(t->GetLinkPoint(1), (TPoint{40000, 10000}));
    EXPECT_EQ(t->GetLinkPoint(2), (TPoint{0, 20000}));
    EXPECT_EQ(t->GetLinkPoint(3), (TPoint{0, 0}));
    TPoint anchor;
    t->GetAnchorPoint(anchor);
    // The anchor is the apex in document space, 10000 + 40000 and 20000 + 10000, turned into
    // client coordinates.
    EXPECT_EQ(anchor, Panel.DocToClient({50000, 30000}));
}

TEST_F(FlexTriangleTest, StartsWithoutFillAndIsDrawnWithItsOwnCursor)
{
    auto* t = New<TFlexTriangle>({0, 0, 1000, 1000});
    EXPECT_TRUE(t->BrushProp->IsClear());
    EXPECT_EQ(t->ControlClass()->GetCreateCursor(), 50);
    // Without an image of its own the general creation cursor is shown.
    EXPECT_TRUE(TScreenCursors::Has(50));
}

TEST_F(FlexTriangleTest, ClickInsideAHollowTriangleFarFromItsOutlineMisses)
{
    auto* t = New<TFlexTriangle>({10000, 10000, 110000, 110000});
    const TRect r = t->GetPaintRect();
    // With no fill only a band along the outline hits: the middle of the base is hit 1 unit above
    // the bottom but not 10; a red brush makes the inside hit as well.
    EXPECT_FALSE(t->IsPointInside((r.Left + r.Right) / 2, r.Bottom - 10));
    EXPECT_TRUE(t->IsPointInside((r.Left + r.Right) / 2, r.Bottom - 1));
    t->BrushProp->SetColor(clRed);
    EXPECT_TRUE(t->IsPointInside((r.Left + r.Right) / 2, r.Bottom - 10));
}

} // namespace
