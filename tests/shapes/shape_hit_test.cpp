// Hit tests of every closed shape over a grid of client points, against the
// shape's geometry worked out here: points well inside, on the outline and
// well outside, filled and hollow, at two zooms. Points near a border of the
// expected answer may go either way.

#include "shape_test_util.h"

#include "shapes/flex_box.h"
#include "platform/bitmap.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"

#include <QPointF>
#include <cmath>
#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

// Either marks a pixel too close to the expected border, so the test skips it and neither answer
// fails.
enum TExpect { Miss = -1, Either = 0, Hit = 1 };

// What a shape must answer at a client pixel (its centre at x + 0.5, y + 0.5).
using TPredicate = std::function<TExpect(QPointF p)>;

// Each case is run once per zoom. Make is called after the zoom is set, so the client geometry its
// predicate captures matches what IsPointInside sees.
struct THitCase {
    const char* Name;
    // Makes the shape in the panel; returns what it must answer.
    std::function<TPredicate(ShapeTest& test, TFlexPanel& panel, TFlexControl*& shape)> Make;
};

// The panel's DocToClientRect maps document units to client pixels. Doc's 60000 units become 60
// pixels at 100 % and 120 at 200 %.
QRectF ClientRectF(TFlexPanel& panel, const TRect& doc)
{
    const TRect r = panel.DocToClientRect(doc);
    return QRectF(r.Left, r.Top, r.Width(), r.Height());
}

// Projects p onto ab and clamps t to [0, 1], so the nearest point stays on the segment. A
// zero-length side gives t = 0, the distance to a. For a=(0,0), b=(10,0), p=(15,3): t = 1.5 clamps
// to 1, so d = hypot(5,3) ≈ 5.83.
double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// Distance to a closed polygon's outline and whether the point lies inside.
std::pair<double, bool> PolygonDistance(QPointF p, const std::vector<QPointF>& v)
{
    // 1e9 stands for "no side yet", so the first side's distance always replaces it.
    double d = 1e9;
    bool inside = false;
    // j trails i by one, starting at the last vertex, so the closing side from the last vertex
    // back to the first is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, SegmentDistance(p, v[j], v[i]));
        // Even-odd ray casting along a horizontal ray to the right of p. The straddle test
        // excludes horizontal sides, so the division never has a zero denominator.
        if ((v[i].y() > p.y()) != (v[j].y() > p.y()) &&
            p.x() < (v[j].x() - v[i].x()) * (p.y() - v[i].y()) / (v[j].y() - v[i].y()) + v[i].x())
            inside = !inside;
    }
    return {d, inside};
}

// How far the path walker finds a point from a polygon's outline: per side,
// the larger of the distance to the side's line and the distance outside the
// side's bounding box.
double OutlineReach(QPointF p, const std::vector<QPointF>& v)
{
    // 1e9 is the "no side yet" start; each side can only lower it.
    double best = 1e9;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const QPointF a = v[j], b = v[i], ab = b - a;
        const double len = std::hypot(ab.x(), ab.y());
        // The cross product's magnitude over the side's length gives the perpendicular distance to
        // the side's infinite line.
        const double line = len > 0 ? std::abs(ab.x() * (p.y() - a.y()) - ab.y() * (p.x() - a.x())) / len : 0;
        const double outX = std::max({std::min(a.x(), b.x()) - p.x(), p.x() - std::max(a.x(), b.x()), 0.0});
        const double outY = std::max({std::min(a.y(), b.y()) - p.y(), p.y() - std::max(a.y(), b.y()), 0.0});
        best = std::min(best, std::max({line, outX, outY}));
    }
    return best;
}

// Signed distance to a rectangle with rounded corners (negative inside).
double RoundRectDistance(QPointF p, const QRectF& r, double radius)
{
    const QPointF c = r.center();
    // With no rounding, this is the larger axis excess over the half-size: negative inside, and
    // exact along the sides.
    if (radius == 0) // the square corners of a rectangle's region
        return std::max(std::abs(p.x() - c.x()) - r.width() / 2, std::abs(p.y() - c.y()) - r.height() / 2);
    // The offsets are measured from an inner rectangle shrunk by radius, whose rounded corners are
    // circles of that radius. For a 60 x 60 rect, radius 9 and p 35 right of centre: qx = 14, qy =
    // -21, so the distance is 14 + 0 - 9 = 5.
    const double qx = std::abs(p.x() - c.x()) - (r.width() / 2 - radius);
    const double qy = std::abs(p.y() - c.y()) - (r.height() / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// The hit window is checked first, so it wins where it overlaps a miss range. Distances falling
// between the hit window and the miss thresholds give Either.
TPredicate Band(
    std::function<double(QPointF)> distance, double hitFrom, double hitTo, double missBelow, double missAbove)
{
    return [=](QPointF p) {
        const double d = distance(p);
        if (d >= hitFrom && d <= hitTo)
            return Hit;
        if (d <= missBelow || d >= missAbove)
            return Miss;
        return Either;
    };
}

// In document units at 1000 per pixel at 100 %. The predicates get its client rect from the panel
// rather than from these numbers.
const TRect Doc{40000, 30000, 100000, 90000}; // 60 x 60 pixels at 100 %

const THitCase Cases[] = {
    {"FilledBox",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            box->SetDocRect(Doc);
            box->BrushProp->SetColor(clRed);
            shape = box;
            const QRectF r = ClientRectF(panel, Doc);
            // The filled box is expected exactly, with no grace pixels, so every sampled pixel has
            // an answer.
            return [r](QPointF p) { return r.contains(p) ? Hit : Miss; };
        }},
    {"HollowBox",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            box->SetDocRect(Doc);
            shape = box;
            // The signed box distance runs from -3 to 0 inside the outline for hits. It must be a
            // miss deeper than 6 inside or 2 or more outside.
            const QRectF r = ClientRectF(panel, Doc);
            // A band of three pixels and the pen inside the outline, a pixel outside.
            return Band([r](QPointF p) { return RoundRectDistance(p, r, 0); }, -3, 0, -6, 2);
        }},
    {"FilledRoundBox",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            box->SetDocRect(Doc);
            box->SetRoundness(30000);
            box->BrushProp->SetColor(clRed);
            shape = box;
            const QRectF r = ClientRectF(panel, Doc);
            // At 100 % this is 15 pixels, half of the 30 pixels that 30000 document units span at
            // that zoom; at 200 % it is 30. The filled shape must hit anywhere 1.5 pixels inside
            // the rounded outline and miss from 4.5 outside.
            const double radius = panel.Scale() * 0.15;
            return Band([r, radius](QPointF p) { return RoundRectDistance(p, r, radius); }, -1e9, -1.5, -1e9, 4.5);
        }},
    {"HollowRoundBox",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            box->SetDocRect(Doc);
            box->SetRoundness(30000);
            shape = box;
            const QRectF r = ClientRectF(panel, Doc);
            const double radius = panel.Scale() * 0.15;
            // Only a narrow band from 2 to 0.5 pixels inside the rounded outline must hit. Points
            // deeper than 7 inside or 4.5 outside must miss.
            return Band([r, radius](QPointF p) { return RoundRectDistance(p, r, radius); }, -2, -0.5, -7, 4.5);
        }},
    {"FilledCircle",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* e = TFlexEllipse::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            e->SetDocRect(Doc);
            e->BrushProp->SetColor(clRed);
            shape = e;
            const QRectF r = ClientRectF(panel, Doc);
            // The 60-pixel Doc is square, so width / 2 is the radius: 30 at 100 %, 60 at 200 %.
            const double radius = r.width() / 2;
            // Four pixels of grace around the outline.
            return Band([r](QPointF p) { return std::hypot(p.x() - r.center().x(), p.y() - r.center().y()); }, 0,
                radius + 3, -1, radius + 5.5);
        }},
    {"HollowCircle",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* e = TFlexEllipse::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            e->SetDocRect(Doc);
            shape = e;
            const QRectF r = ClientRectF(panel, Doc);
            const double radius = r.width() / 2;
            // Scale / 100 is integer division: 1 at 100 % and 2 at 200 %, so ring is 9 or 10. At
            // 100 % the hit band spans distances 22 to 33 from the centre, and misses fall below
            // 19.5 or above 35.5.
            const double ring = 8 + std::max(1, panel.Scale() / 100); // eight pixels and the pen
            // A ring: the pen and eight pixels inside, four outside.
            return Band([r](QPointF p) { return std::hypot(p.x() - r.center().x(), p.y() - r.center().y()); },
                radius - ring + 1, radius + 3, radius - ring - 1.5, radius + 5.5);
        }},
    {"HollowQuarterArc",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* e = TFlexEllipse::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            e->SetDocRect(Doc);
            e->SetEndAngle(90000);
            shape = e;
            const QRectF axes = ClientRectF(panel, Doc);
            // box is the client rect of the shape's document rect read back after SetEndAngle.
            // axes keeps the full Doc circle that the ring distances are measured from.
            const QRectF box = ClientRectF(panel, e->GetDocRect());
            const double radius = axes.width() / 2;
            const double ring = 8 + std::max(1, panel.Scale() / 100);
            return [=](QPointF p) {
                const double d = std::hypot(p.x() - axes.center().x(), p.y() - axes.center().y());
                const bool inBox = box.adjusted(-3, -3, 3, 3).contains(p);
                const bool farFromBox = !box.adjusted(-5, -5, 5, 5).contains(p);
                // Misses are tested first, so a ring point more than 5 pixels from box is a miss
                // even though its distance lies in the band.
                if (d <= radius - ring - 1.5 || d >= radius + 5.5 || farFromBox)
                    return Miss;
                if (d >= radius - ring + 1 && d <= radius + 3 && inBox)
                    return Hit;
                return Either;
            };
        }},
    {"ThickPenFilledBox",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            box->SetDocRect(Doc);
            box->BrushProp->SetColor(clRed);
            box->PenProp->SetSolidAsInside(false);
            box->PenProp->SetWidth(8000);
            shape = box;
            const QRectF r = ClientRectF(panel, Doc);
            // The 8000-unit pen's outer half is 4 pixels at 100 % and 8 at 200 %. Hits reach half
            // - 0.5 beyond the rect and misses start at half + 1.
            const double half = 4 * panel.Scale() / 100.0; // the pen's outer half
            return Band([r](QPointF p) { return RoundRectDistance(p, r, 0); }, -1e9, half - 0.5, -1e9, half + 1);
        }},
    {"ThickPenHollowCircle",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* e = TFlexEllipse::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            e->SetDocRect(Doc);
            e->PenProp->SetSolidAsInside(false);
            e->PenProp->SetWidth(8000);
            shape = e;
            const QRectF r = ClientRectF(panel, Doc);
            const double radius = r.width() / 2;
            // The whole pen in pixels: 8 at 100 %, 16 at 200 %. It widens the ring inward by the
            // whole pen and outward by half.
            const double pen = 8 * panel.Scale() / 100.0;
            // Four pixels and the pen's outer half outside, eight and the whole pen inside.
            return Band([r](QPointF p) { return std::hypot(p.x() - r.center().x(), p.y() - r.center().y()); },
                radius - 8 - pen + 1, radius + 3 + pen / 2, radius - 8 - pen - 1.5, radius + 5.5 + pen / 2);
        }},
    {"Picture",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* p = TFlexPicture::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            p->SetDocRect(Doc);
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::blue);
            // A 4 x 4 solid image. The predicate expects the whole Doc rect to hit whatever the
            // image holds.
            const TBitmap bitmap(image);
            p->PictureProp->SetGraphic(&bitmap);
            shape = p;
            const QRectF r = ClientRectF(panel, Doc);
            return [r](QPointF p) { return r.contains(p) ? Hit : Miss; };
        }},
    {"FilledTriangle",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* t = TFlexTriangle::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            t->SetDocRect(Doc);
            t->BrushProp->SetColor(clRed);
            shape = t;
            const QRectF r = ClientRectF(panel, Doc);
            // Apex at the top middle and base along the bottom edge. The predicates below rely on
            // this orientation.
            const std::vector<QPointF> v{r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()};
            return [=](QPointF p) {
                const auto [d, inside] = PolygonDistance(p, v);
                // Anything outside the bounding rect, or 2 or more pixels outside the triangle,
                // must miss. Only points at least 1 pixel inside must hit.
                if (!r.contains(p) || (!inside && d >= 2))
                    return Miss;
                return inside && d >= 1 ? Hit : Either;
            };
        }},
    {"HollowTriangle",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* t = TFlexTriangle::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            t->SetDocRect(Doc);
            shape = t;
            const QRectF r = ClientRectF(panel, Doc);
            const std::vector<QPointF> v{r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()};
            return [=](QPointF p) {
                const auto [d, inside] = PolygonDistance(p, v);
                // Inside points 5.5 or more from every side must miss, since the hollow triangle
                // only answers near its outline.
                if (!r.contains(p) || d >= 5.5 || (!inside && d >= 2))
                    return Miss;
                // The outline itself, from inside (the widened box moves the
                // slanted sides out by less than a pixel).
                return inside && d <= 0.75 && r.adjusted(1, 1, -1, -1).contains(p) ? Hit : Either;
            };
        }},
    {"FilledHexagon",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* h = TFlexRegularPolygon::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            h->SetDocRect(Doc);
            h->SetSides(6);
            h->BrushProp->SetColor(clRed);
            shape = h;
            std::vector<QPointF> v;
            // ScaledVertices gives document units. Scale / 100000 turns them into pixels (1000
            // units per pixel at 100 %), and subtracting the panel origin makes them client
            // points. At 100 %, X = 40000 becomes 40 - Origin().X.
            for (const TPoint& d : h->ScaledVertices(Doc))
                v.push_back(QPointF(d.X * panel.Scale() / 100000.0, d.Y * panel.Scale() / 100000.0) -
                            QPointF(panel.Origin().X, panel.Origin().Y));
            // 4.5 pixels at 100 %, 5 at 200 %. A one-pixel margin each side of this reach is left
            // as Either.
            const double reach = 4 + 0.5 * panel.Scale() / 100.0;
            return [=](QPointF p) {
                const double d = OutlineReach(p, v);
                // Any point inside the filled hexagon must hit, whatever its distance from the
                // outline.
                if (PolygonDistance(p, v).second || d <= reach - 1)
                    return Hit;
                return d >= reach + 1 ? Miss : Either;
            };
        }},
    {"HollowHexagon",
        [](ShapeTest&, TFlexPanel& panel, TFlexControl*& shape) -> TPredicate {
            auto* h = TFlexRegularPolygon::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            h->SetDocRect(Doc);
            h->SetSides(6);
            shape = h;
            std::vector<QPointF> v;
            for (const TPoint& d : h->ScaledVertices(Doc))
                v.push_back(QPointF(d.X * panel.Scale() / 100000.0, d.Y * panel.Scale() / 100000.0) -
                            QPointF(panel.Origin().X, panel.Origin().Y));
            const double reach = 4 + 0.5 * panel.Scale() / 100.0;
            // OutlineReach is never negative, so the -1 lower miss bound never applies. Only
            // distances at or above reach + 1 miss.
            return Band([v](QPointF p) { return OutlineReach(p, v); }, 0, reach - 1, -1, reach + 1);
        }},
};

struct THitParam {
    const THitCase* Case;
    int32_t Scale;
};

class ShapeHitTest : public ShapeTest, public ::testing::WithParamInterface<THitParam> {};

TEST_P(ShapeHitTest, GridOfPointsAgreesWithTheGeometry)
{
    const THitParam& param = GetParam();
    // Must come before Make, since each case reads the panel's scale and client rects once and
    // captures them.
    SetScale(param.Scale);
    TFlexControl* shape = nullptr;
    const TPredicate expect = param.Case->Make(*this, Panel, shape);
    ASSERT_TRUE(shape);
    // The 14-pixel margin on every side makes misses outside the shape part of the sample.
    const TRect area = InflateRect(Panel.DocToClientRect(Doc), 14, 14);
    int checked = 0;
    int hits = 0;
    int wrong = 0;
    for (int32_t y = area.Top; y < area.Bottom; ++y)
        for (int32_t x = area.Left; x < area.Right; ++x) {
            // The predicate judges the pixel centre, while IsPointInside gets the pixel's integer
            // corner.
            const TExpect e = expect(QPointF(x + 0.5, y + 0.5));
            if (e == Either)
                continue;
            ++checked;
            const bool hit = shape->IsPointInside(x, y);
            hits += hit;
            // wrong is only incremented on a mismatch, thanks to the short-circuit, and only the
            // first five are reported.
            if (hit != (e == Hit) && ++wrong <= 5)
                ADD_FAILURE() << "at (" << x << "," << y << ") expected " << (e == Hit ? "a hit" : "a miss");
        }
    EXPECT_EQ(wrong, 0);
    // Rules out a shape that never hits passing against a predicate that is mostly misses.
    EXPECT_GT(hits, 50);
    // Keeps the Either bands from covering so much of the area that the test checks little.
    EXPECT_GT(checked, area.Width() * area.Height() / 2) << "most points have one answer";
}

std::vector<THitParam> AllHitParams()
{
    std::vector<THitParam> params;
    for (const THitCase& c : Cases)
        for (int32_t scale : {100, 200})
            params.push_back({&c, scale});
    return params;
}

// Names each instance from the case and zoom, such as FilledBoxAt100 and FilledBoxAt200.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeHitTest, ::testing::ValuesIn(AllHitParams()),
    [](const auto& info) { return std::string(info.param.Case->Name) + "At" + std::to_string(info.param.Scale); });

} // namespace
