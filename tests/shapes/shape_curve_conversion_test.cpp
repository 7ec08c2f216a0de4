// Conversion of the closed shapes into curves: the curve has the shape's
// rectangle, brush and pen, and its outline runs along the shape's.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"

#include <QPointF>
#include <cmath>

using namespace varnex;
using namespace varnex::test;

namespace {

class ShapeCurveConversionTest : public ShapeTest {
protected:
    // Converts through CreateCurveControl and checks that the result is a TFlexCurve keeping the
    // shape's document rectangle, parent and layer. It returns null when the cast fails, so
    // callers assert on it.
    TFlexCurve* Convert(TFlexControl* shape)
    {
        TFlexControl* c = shape->CreateCurveControl();
        auto* curve = dynamic_cast<TFlexCurve*>(c);
        EXPECT_TRUE(curve);
        if (curve) {
            EXPECT_EQ(curve->GetDocRect(), shape->GetDocRect());
            EXPECT_EQ(curve->Parent(), shape->Parent());
            EXPECT_EQ(curve->Layer(), shape->Layer());
        }
        return curve;
    }
    // Points along every segment of the curve (document units, own frame).
    static std::vector<QPointF> Samples(TFlexCurve* curve)
    {
        // Walks the nodes, skipping control points. A node followed by two controls starts a cubic
        // Bezier to the node after them, and any other node starts a straight line to the next.
        // The segment leaving a closing end node goes back to the first point. Each segment gives
        // 17 samples, s from 0 to 1 in steps of 1/16. Only the first figure is walked, as the loop
        // stops at its end node.
        const TPointArray& p = curve->Points();
        const TPointTypeArray& t = curve->Types();
        std::vector<QPointF> out;
        auto at = [&](size_t i) { return QPointF(p[i].X, p[i].Y); };
        size_t first = 0;
        for (size_t i = 0; i < p.size();) {
            if (t[i] == ptControl) {
                ++i;
                continue;
            }
            const bool end = t[i] == ptEndNode || t[i] == ptEndNodeClose;
            const bool curveNext = i + 2 < p.size() && t[i + 1] == ptControl;
            const size_t next = curveNext ? i + 3 : i + 1;
            const QPointF a = at(i);
            QPointF b;
            if (curveNext)
                b = next < p.size() && !(end) ? at(next) : at(first);
            else if (end)
                b = at(first);
            else
                b = at(next);
            // An open end node starts no segment, so nothing is sampled after it.
            if (end && t[i] == ptEndNode)
                break;
            for (int k = 0; k <= 16; ++k) {
                const double s = k / 16.0;
                if (curveNext) {
                    const QPointF c1 = at(i + 1), c2 = at(i + 2);
                    const double u = 1 - s;
                    // The cubic Bezier in Bernstein form at s.
                    out.push_back(u * u * u * a + 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s * b);
                } else {
                    out.push_back(a + s * (b - a));
                }
            }
            if (end)
                break;
            i = next;
        }
        return out;
    }
};

TEST_F(ShapeCurveConversionTest, BoxBecomesItsFourCornersWithBrushAndPen)
{
    auto* box = New<TFlexBox>({10000, 20000, 70000, 50000});
    box->BrushProp->SetColor(clRed);
    box->PenProp->SetWidth(3000);
    box->PenProp->SetColor(clBlue);
    TFlexCurve* curve = Convert(box);
    ASSERT_TRUE(curve);
    // Points are in the curve's own frame: the 60000 by 30000 box from its origin, with no
    // controls for straight corners.
    EXPECT_EQ(curve->Points(), (TPointArray{{0, 0}, {60000, 0}, {60000, 30000}, {0, 30000}}));
    EXPECT_TRUE(curve->GetIsSolid());
    EXPECT_EQ(curve->BrushProp->Color(), clRed);
    EXPECT_EQ(curve->PenProp->Width(), 3000);
    EXPECT_EQ(curve->PenProp->Color(), clBlue);
}

TEST_F(ShapeCurveConversionTest, RoundCornersBecomeBeziers)
{
    auto* box = New<TFlexBox>({0, 0, 60000, 30000});
    box->SetRoundness(2000); // r = 1000, k = round(447.7) = 448
    TFlexCurve* curve = Convert(box);
    ASSERT_TRUE(curve);
    const TPointArray& p = curve->Points();
    // Each corner is node, control, control, node, so 16 points; the controls lie k = 448 short of
    // the corner, 1000 times (1 - 0.5523), the usual quarter-circle constant.
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[1], (TPoint{59000, 0}));
    EXPECT_EQ(p[2], (TPoint{59552, 0}));
    EXPECT_EQ(p[3], (TPoint{60000, 448}));
    EXPECT_EQ(p[4], (TPoint{60000, 1000}));
    // Every sample lies on the rounded rectangle.
    box->SetRoundness(20000);
    TFlexCurve* round = Convert(box);
    const double r = 10000;
    for (const QPointF& s : Samples(round)) {
        const double qx = std::abs(s.x() - 30000) - (30000 - r);
        const double qy = std::abs(s.y() - 15000) - (15000 - r);
        // Signed distance to a rectangle with corners rounded by r, about the centre (30000,
        // 15000); samples must lie within 40 units of it.
        const double d = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
        EXPECT_LT(std::abs(d), 40) << s.x() << "," << s.y();
    }
}

TEST_F(ShapeCurveConversionTest, CornersRounderThanASideMeetInItsMiddle)
{
    // As the box is drawn: the rounding of each side is at most its length.
    auto* box = New<TFlexBox>({10000, 20000, 70000, 50000});
    struct TCase {
        int32_t Roundness;
        TPoint TopEnd;   // the end of the top side
        TPoint RightTop; // the start of the right side
    };
    // Roundness 40000 gives a radius of 20000 along the 60000 top, which then ends at 40000, but
    // the 30000 right side limits it to 15000. INT32_MAX limits both, so the sides end at their
    // middles, 30000 and 15000.
    for (const TCase& k : {TCase{40000, {40000, 0}, {60000, 15000}}, TCase{INT32_MAX, {30000, 0}, {60000, 15000}}}) {
        SCOPED_TRACE(k.Roundness);
        box->SetRoundness(k.Roundness);
        TFlexCurve* curve = Convert(box);
        ASSERT_TRUE(curve);
        const TPointArray& p = curve->Points();
        ASSERT_EQ(p.size(), 16u);
        EXPECT_EQ(p[1], k.TopEnd);
        EXPECT_EQ(p[4], k.RightTop);
        // However large the roundness, no point leaves the box's own frame.
        for (const TPoint& q : p) {
            EXPECT_TRUE(q.X >= 0 && q.X <= 60000 && q.Y >= 0 && q.Y <= 30000) << q.X << "," << q.Y;
        }
    }
}

TEST_F(ShapeCurveConversionTest, TriangleAndPolygonKeepTheirCorners)
{
    auto* t = New<TFlexTriangle>({0, 0, 40000, 30000});
    t->SetDirection(3);
    TFlexCurve* a = Convert(t);
    ASSERT_TRUE(a);
    // A triangle converts to exactly its three link points, without controls.
    EXPECT_EQ(a->Points(), (TPointArray{t->GetLinkPoint(0), t->GetLinkPoint(1), t->GetLinkPoint(2)}));
    EXPECT_TRUE(a->GetIsSolid());

    auto* g = New<TFlexRegularPolygon>({0, 0, 50000, 50000});
    g->SetSides(6);
    TFlexCurve* b = Convert(g);
    ASSERT_TRUE(b);
    // The hexagon likewise keeps just its six link points, one curve point each.
    ASSERT_EQ(b->GetPointCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b->GetPoint(i), g->GetLinkPoint(i));
    EXPECT_TRUE(b->GetIsSolid());
}

TEST_F(ShapeCurveConversionTest, CornersKeepTheirPlaceAwayFromTheOrigin)
{
    // Converted away from the origin, the corners stay where the shape has them.
    auto* g = New<TFlexRegularPolygon>({10000, 20000, 60000, 70000});
    g->SetSides(5);
    auto* curve = dynamic_cast<TFlexCurve*>(g->CreateCurveControl());
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->GetPointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const TPoint corner = g->GetLinkPoint(i);
        // Link points are relative to the box, so adding its Left and Top (10000, 20000) must give
        // the curve's document points.
        EXPECT_EQ(DocPoints(curve)[static_cast<size_t>(i)], (TPoint{corner.X + 10000, corner.Y + 20000})) << i;
    }
}

TEST_F(ShapeCurveConversionTest, EllipseBecomesFourQuarters)
{
    auto* e = New<TFlexEllipse>({0, 0, 80000, 40000});
    TFlexCurve* curve = Convert(e);
    ASSERT_TRUE(curve);
    // Four quarter arcs, each a node plus two controls, give 12 points.
    EXPECT_EQ(curve->GetPointCount(), 12);
    EXPECT_TRUE(curve->GetIsSolid());
    for (const QPointF& s : Samples(curve)) {
        // rho is 1 on the ellipse with half-axes 40000 and 20000 about (40000, 20000); each sample
        // may miss it by 0.3 percent.
        const double rho = std::hypot((s.x() - 40000) / 40000, (s.y() - 20000) / 20000);
        EXPECT_NEAR(rho, 1, 0.003) << s.x() << "," << s.y();
    }
}

TEST_F(ShapeCurveConversionTest, ArcStaysOpenAndPieCloses)
{
    auto* arc = New<TFlexEllipse>({0, 0, 80000, 40000});
    // Angles are in thousandths of a degree: 30 to 200 degrees crosses 90 and 180, giving three
    // Bezier pieces.
    arc->SetEndAngle(200000);
    arc->SetBeginAngle(30000);
    TFlexCurve* open = Convert(arc);
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->GetIsSolid());
    const TRect doc = arc->GetDocRect();
    // The ellipse centre comes from the axes moved into the curve's own frame, not from the arc's
    // rectangle.
    const TRect axes = OffsetRect(arc->GetDocAxes(), -doc.Left, -doc.Top);
    EXPECT_EQ(open->Points().front(), arc->GetPoint(0));
    EXPECT_EQ(open->Points().back(), arc->GetPoint(1));
    EXPECT_EQ(open->GetPointCount(), 1 + 3 * 3) << "split at 90 and 180 degrees";
    for (const QPointF& s : Samples(open)) {
        const double rho = std::hypot((s.x() - (axes.Left + 40000)) / 40000, (s.y() - (axes.Top + 20000)) / 20000);
        EXPECT_NEAR(rho, 1, 0.003) << s.x() << "," << s.y();
    }

    // With a fill the arc converts as a pie: a closed curve whose last point is the ellipse
    // centre.
    arc->BrushProp->SetColor(clRed);
    TFlexCurve* pie = Convert(arc);
    ASSERT_TRUE(pie);
    EXPECT_TRUE(pie->GetIsSolid());
    EXPECT_EQ(pie->Points().back(), (TPoint{axes.Left + 40000, axes.Top + 20000}));
}

} // namespace
