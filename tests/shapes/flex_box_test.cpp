// The box: link points, anchor, storage of its corners and its region.

#include "shape_test_util.h"

#include "shapes/flex_box.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexBoxTest : public ShapeTest {};

// Collects the link points in index order; they are relative to the box's top-left corner, as the
// first test's (0,0) shows for a box at (10000,20000).
std::vector<TPoint> LinkPoints(TFlexControl* c)
{
    std::vector<TPoint> points;
    for (int i = 0; i < c->GetLinkPointCount(); ++i)
        points.push_back(c->GetLinkPoint(i));
    return points;
}

TEST_F(FlexBoxTest, LinkPointsWithoutAndWithRoundCorners)
{
    // Without roundness there are nine points: corners and side middles clockwise from the
    // top-left, then the centre; 50500 and 25500 are half of 101000 and 51000.
    auto* box = New<TFlexBox>({10000, 20000, 10000 + 101000, 20000 + 51000});
    EXPECT_EQ(LinkPoints(box), (std::vector<TPoint>{{0, 0}, {50500, 0}, {101000, 0}, {101000, 25500}, {101000, 51000},
                                   {50500, 51000}, {0, 51000}, {0, 25500}, {50500, 25500}}));
    // Roundness 20001 gives a radius of 10000, half of it truncated; each corner splits into two
    // points one radius from it, 13 in all.
    box->SetRoundness(20001);
    const int32_t r = 10000; // the radius, truncated
    EXPECT_EQ(LinkPoints(box),
        (std::vector<TPoint>{{r, 0}, {50500, 0}, {101000 - r, 0}, {101000, r}, {101000, 25500}, {101000, 51000 - r},
            {101000 - r, 51000}, {50500, 51000}, {r, 51000}, {0, 51000 - r}, {0, 25500}, {0, r}, {50500, 25500}}));
}

TEST_F(FlexBoxTest, CornersRounderThanASideMeetInItsMiddle)
{
    auto* box = New<TFlexBox>({0, 0, 40000, 100000});
    // The radius 30000 exceeds half the width (20000), so the two top points meet at x 20000, but
    // not half the height (50000), so the right side's point stays at y 30000.
    box->SetRoundness(60000); // wider than the box, not higher
    const std::vector<TPoint> p = LinkPoints(box);
    ASSERT_EQ(p.size(), 13u);
    EXPECT_EQ(p[0], (TPoint{20000, 0}));
    EXPECT_EQ(p[2], (TPoint{20000, 0}));
    EXPECT_EQ(p[6], (TPoint{20000, 100000}));
    EXPECT_EQ(p[8], (TPoint{20000, 100000}));
    EXPECT_EQ(p[3], (TPoint{40000, 30000}));
    // Radius 60000 now exceeds half the height too, so the side points meet at y 50000.
    box->SetRoundness(120000); // higher too
    EXPECT_EQ(LinkPoints(box)[3], (TPoint{40000, 50000}));
    EXPECT_EQ(LinkPoints(box)[9], (TPoint{0, 50000}));
    EXPECT_EQ(LinkPoints(box)[11], (TPoint{0, 50000}));
}

TEST_F(FlexBoxTest, AnchorLiesOnTheTopEdgeAtTheCornersRadius)
{
    // The anchor is the top-left corner moved right by the radius: roundness 30000 gives 15000, so
    // x 35000; the result comes in client coordinates, hence DocToClient.
    auto* box = New<TFlexBox>({20000, 30000, 120000, 90000});
    TPoint anchor;
    box->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor, Panel.DocToClient({20000, 30000}));
    box->SetRoundness(30000);
    box->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor, Panel.DocToClient({35000, 30000}));
    box->SetRoundness(500000); // never beyond the middle of the top edge
    box->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor, Panel.DocToClient({70000, 30000}));
}

TEST_F(FlexBoxTest, RoundnessIsStoredOnlyWhenSet)
{
    auto* box = New<TFlexBox>({0, 0, 50000, 50000});
    EXPECT_FALSE(box->Props().IsStored(box->RoundnessProp));
    box->SetRoundness(4000);
    EXPECT_TRUE(box->Props().IsStored(box->RoundnessProp));
    EXPECT_EQ(box->RoundnessProp->GetDisplayValue(), QStringLiteral("4.000"));
}

TEST_F(FlexBoxTest, ChangingTheCornersTellsOfNewLinkPoints)
{
    auto* box = New<TFlexBox>({0, 0, 50000, 50000});
    int linkPoints = 0;
    // Counts only link-point notices about this box; the handler is cleared afterwards so it does
    // not outlive the counter it captures.
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) { linkPoints += c == box && n == fnLinkPoints; };
    box->SetRoundness(4000);
    EXPECT_EQ(linkPoints, 1);
    Panel.OnNotify = nullptr;
}

TEST_F(FlexBoxTest, HollowBoxIsNotHitInItsMiddleUnlessThePanelAsks)
{
    auto* box = New<TFlexBox>({10000, 10000, 110000, 110000});
    // With a clear brush the inside is unfilled, so only the outline is hit unless
    // HitUnfilledShapes is set.
    box->BrushProp->SetBrushStyle(bsClear);
    const TRect r = box->GetPaintRect();
    const TPoint middle{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    EXPECT_FALSE(box->IsPointInside(middle.X, middle.Y));
    EXPECT_TRUE(box->IsPointInside(r.Left, middle.Y));
    Panel.HitUnfilledShapes = true;
    EXPECT_TRUE(box->IsPointInside(middle.X, middle.Y));
}

TEST_F(FlexBoxTest, TransformTurnsTheGradient)
{
    auto* box = New<TFlexBox>({0, 0, 40000, 20000});
    box->BrushProp->SetMethod(bmGradient);
    box->BrushProp->SetGradStyle(gsHorizontal);
    // Turning the 40000 by 20000 box by 90 degrees about its centre (20000,10000) gives a 20000 by
    // 40000 box around the same centre, and the horizontal gradient becomes vertical.
    box->Transform({{20000, 10000}, 90, false});
    EXPECT_EQ(box->BrushProp->GradStyle(), gsVertical);
    EXPECT_EQ(box->GetDocRect(), (TRect{10000, -10000, 30000, 30000}));
}

} // namespace
