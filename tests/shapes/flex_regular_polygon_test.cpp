// The regular polygon: its vertex table, Sides and Angle, transforms and link points.

#include "shape_test_util.h"

#include "shapes/flex_regular_polygon.h"

using namespace varnex;
using namespace varnex::test;

namespace {

// The fixture adds nothing to ShapeTest; the tests use its New and Panel directly.
class FlexRegularPolygonTest : public ShapeTest {};

TEST_F(FlexRegularPolygonTest, SquareStartsAtTheTopMiddle)
{
    // A default polygon in a 100000 x 60000 rect. It is expected to have 4 sides and a clear
    // brush, and its vertices lie on the rect's middles.
    auto* p = New<TFlexRegularPolygon>({0, 0, 100000, 60000});
    EXPECT_EQ(p->GetSides(), 4);
    EXPECT_TRUE(p->BrushProp->IsClear());
    const std::vector<TPoint> v = p->ScaledVertices({0, 0, 100000, 60000});
    // The square is stretched to the rect on each axis, with centre (50000, 30000), half-width
    // 50000 and half-height 30000. It runs top, left, bottom, right, which is anticlockwise on a
    // screen whose Y grows downward.
    EXPECT_EQ(v, (std::vector<TPoint>{{50000, 0}, {0, 30000}, {50000, 60000}, {100000, 30000}}));
    ASSERT_EQ(p->GetLinkPointCount(), 4);
    // The link points are the vertices in the same order. Because the rect sits at the origin,
    // document and rect-relative coordinates coincide here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p->GetLinkPoint(i), v[size_t(i)]);
    TPoint anchor;
    // The anchor is the first vertex (the top middle), given in client coordinates through the
    // panel's DocToClient.
    p->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor, Panel.DocToClient({50000, 0}));
}

TEST_F(FlexRegularPolygonTest, TriangleKeepsItsCentreInsideTheExtents)
{
    auto* p = New<TFlexRegularPolygon>({0, 0, 90000, 90000});
    p->SetSides(3);
    // Apex at the top; the base lies half a radius below the centre, so the
    // extents run from the top to the base, not a full diameter.
    const std::vector<TPoint> v = p->ScaledVertices({0, 0, 90000, 90000});
    ASSERT_EQ(v.size(), 3u);
    // A regular triangle is √3 r wide but only 1.5 r tall. The vertex table is still stretched to
    // fill both axes: the apex lands at y 0 and the base at y 90000, and the base corners land at
    // x 0 and 90000.
    EXPECT_EQ(v[0], (TPoint{45000, 0}));
    EXPECT_EQ(v[1].Y, 90000);
    EXPECT_EQ(v[2].Y, 90000);
    // v[1] is the left base corner and v[2] the right one, which matches the anticlockwise order
    // of the square.
    EXPECT_EQ(v[1].X, 0);
    EXPECT_EQ(v[2].X, 90000);
}

TEST_F(FlexRegularPolygonTest, SidesStayWithinThreeAndTheLimit)
{
    auto* p = New<TFlexRegularPolygon>({0, 0, 10000, 10000});
    // Fewer than three sides is raised to 3, and the link point count follows the side count.
    p->SetSides(2);
    EXPECT_EQ(p->GetSides(), 3);
    EXPECT_EQ(p->GetLinkPointCount(), 3);
    // A damaged file's huge count would make a vertex table of that size.
    p->SetSides(2147483647);
    // 2147483647 is cut down to MaxSides rather than stored as given.
    EXPECT_EQ(p->GetSides(), TFlexRegularPolygon::MaxSides);
    EXPECT_EQ(p->GetLinkPointCount(), TFlexRegularPolygon::MaxSides);
}

TEST_F(FlexRegularPolygonTest, SidesAndAngleAreStoredWhenNotTheDefaults)
{
    auto* p = New<TFlexRegularPolygon>({0, 0, 10000, 10000});
    // At the defaults (4 sides, as the first test shows), neither property is written when saving.
    EXPECT_FALSE(p->Props().IsStored(p->SidesProp));
    EXPECT_FALSE(p->Props().IsStored(p->AngleProp));
    p->SetSides(6);
    p->SetAngle(15);
    // Once a value differs from its default, the property is marked as stored.
    EXPECT_TRUE(p->Props().IsStored(p->SidesProp));
    EXPECT_TRUE(p->Props().IsStored(p->AngleProp));
}

// One case of the parameterised test: the starting Angle, the Rotate amount and the Mirror flag of
// the transform, and the Angle expected afterwards. Name labels the instance.
struct TPolygonTurn {
    const char* Name;
    int32_t Angle;
    int32_t Rotate;
    bool Mirror;
    int32_t Expected;
};

class FlexRegularPolygonTurnTest : public ShapeTest, public ::testing::WithParamInterface<TPolygonTurn> {};

TEST_P(FlexRegularPolygonTurnTest, AngleFollowsTheTransform)
{
    const TPolygonTurn& c = GetParam();
    // A pentagon in a 60000 square is turned about the square's centre (30000, 30000).
    auto* p = New<TFlexRegularPolygon>({0, 0, 60000, 60000});
    p->SetSides(5);
    p->SetAngle(c.Angle);
    const TTransformInfo info{{30000, 30000}, c.Rotate, c.Mirror};
    // The vertices are taken in document coordinates before the transform, so they can be moved by
    // RotatePoint and compared afterwards.
    std::vector<TPoint> before = p->ScaledVertices(p->GetDocRect());
    p->Transform(info);
    EXPECT_EQ(p->GetAngle(), c.Expected);
    // The vertices go where the transform takes them (as a set).
    std::vector<TPoint> after = p->ScaledVertices(p->GetDocRect());
    for (TPoint& v : before)
        v = RotatePoint(v, info);
    for (const TPoint& v : before) {
        // A tolerance of 2 units absorbs rounding. A mirror reverses the winding, so the vertices
        // may come back in a different order.
        const bool found = std::any_of(after.begin(), after.end(),
            [&](const TPoint& a) { return std::abs(a.X - v.X) <= 2 && std::abs(a.Y - v.Y) <= 2; });
        EXPECT_TRUE(found) << v.X << "," << v.Y;
    }
}

// The cases show the mirror negating the angle before the turn is added, modulo 360. Quarter gives
// 0+90=90. ThreeQuarters gives 20+270=290. Mirror gives 360−20=340. MirrorAndTurn gives
// 340+90=430, which is 70.
INSTANTIATE_TEST_SUITE_P(Turns, FlexRegularPolygonTurnTest,
    ::testing::Values(TPolygonTurn{"Quarter", 0, 90, false, 90}, TPolygonTurn{"ThreeQuarters", 20, 270, false, 290},
        TPolygonTurn{"Mirror", 20, 0, true, 340}, TPolygonTurn{"MirrorAndTurn", 20, 90, true, 70}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
