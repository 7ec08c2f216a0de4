/*
 * Keeps a regular polygon as unit-circle vertices, shifted so the smallest x and y are 0, and
 * scales them into whatever rectangle is asked for. The vertices are rebuilt whenever Sides or
 * Angle changes. Painting, hit testing, link points, the anchor and the conversion to a curve all
 * go through ScaledVertices, so they all use the same points. A Sides value outside 3..MaxSides is
 * clamped and written back before any vertex table is built. Transforms fold mirroring and
 * rotation into Angle.
 */
#include "shapes/flex_regular_polygon.h"

#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "shapes/shape_utils.h"
#include "vector/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnex {

void TFlexRegularPolygon::CreateProperties()
{
    TFlexControl::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
    AngleProp = AddProp<TIntProp>(QStringLiteral("Angle"));
    SidesProp = AddProp<TIntProp>(QStringLiteral("Sides"));
}

void TFlexRegularPolygon::InitControl()
{
    SetWidth(1);
    SetHeight(1);
    SetSides(4);
    BrushProp->SetColor(clNone);
    BrushProp->SetBrushStyle(bsSolid);
    RebuildVertices();
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexRegularPolygon::RebuildVertices()
{
    // The clamp keeps the table bounded even if this runs before PropChanged has corrected a
    // stored count.
    const int32_t sides = std::clamp(GetSides(), int32_t(3), MaxSides);
    FVertices.resize(size_t(sides));
    // The extents start from 0: the centre always lies inside them.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < sides; ++i) {
        // Vertex 0 sits at Angle+90 degrees, and y is negated for a downward y axis, so with Angle
        // 0 the first vertex is at the top. Example: 4 sides give (0,-1), (-1,0), (0,1) and (1,0).
        // Shifted by (1,1) they become (1,0), (0,1), (1,2) and (2,1), with extents of 2 by 2.
        const double a = (GetAngle() + 90) * std::numbers::pi / 180 + i * 2 * std::numbers::pi / sides;
        const QPointF v(std::cos(a), -std::sin(a));
        FVertices[size_t(i)] = v;
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    for (QPointF& v : FVertices)
        v -= QPointF(minX, minY);
    FExtentX = maxX - minX;
    FExtentY = maxY - minY;
}

std::vector<TPoint> TFlexRegularPolygon::ScaledVertices(const TRect& rect) const
{
    // Each axis is scaled by the rectangle's size over the extent. A zero extent gives 0, so every
    // vertex lands on the rectangle's corner instead of dividing by zero. Example: a 4-sided
    // polygon in a 100 by 60 rectangle gives kx 50 and ky 30, so vertex (2,1) maps to (Left+100,
    // Top+30).
    const double kx = FExtentX != 0 ? (double(rect.Right) - rect.Left) / FExtentX : 0;
    const double ky = FExtentY != 0 ? (double(rect.Bottom) - rect.Top) / FExtentY : 0;
    std::vector<TPoint> points;
    points.reserve(FVertices.size());
    for (const QPointF& v : FVertices)
        points.push_back({int32_t(Round(v.x() * kx) + rect.Left), int32_t(Round(v.y() * ky) + rect.Top)});
    return points;
}

void TFlexRegularPolygon::PropChanged(TPropList* props, TCustomProp* prop)
{
    if (prop == SidesProp) {
        // Fewer than three sides make no polygon; a huge count (a damaged file)
        // would make a vertex table of that size.
        const int32_t sides = GetSides();
        if (sides < 3 || sides > MaxSides) {
            // Comes back here with a valid count.
            WithoutOwnUndo(SidesProp, [&] { SetSides(std::clamp(sides, int32_t(3), MaxSides)); });
            return;
        }
    }
    // The vertices are rebuilt before the base class reports the change, so handlers already see
    // the new link points.
    if (prop == SidesProp || prop == AngleProp)
        RebuildVertices();
    TLiveGuard alive(LiveTracker()); // a handler told of the change may free the polygon
    TFlexControl::PropChanged(props, prop);
    if (alive && (prop == SidesProp || prop == AngleProp))
        DoNotify(fnLinkPoints);
}

void TFlexRegularPolygon::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // Only non-default values are written: 4 sides, as InitControl sets, and angle 0 are left out.
    // Subproperties and all other properties go to the base class.
    if (prop == SidesProp && subName.isEmpty())
        isStored = GetSides() != 4;
    else if (prop == AngleProp && subName.isEmpty())
        isStored = GetAngle() != 0;
    else
        TFlexControl::PropStored(props, prop, subName, isStored);
}

void TFlexRegularPolygon::Transform(const TTransformInfo& info)
{
    // Handlers told of the new rectangle or angle may free the polygon.
    TLiveGuard alive(LiveTracker());
    TFlexControl::Transform(info);
    if (!alive)
        return;
    // Mirroring reverses the turning direction before the rotation is added, and the result is
    // folded into 0..359. Angle 10 turned by -90 gives -80, then 280. Angle 30 mirrored and turned
    // by 90 gives 60.
    int32_t angle = ((info.Mirror ? -GetAngle() : GetAngle()) + info.Rotate) % 360;
    if (angle < 0)
        angle += 360;
    SetAngle(angle);
    if (alive)
        BrushProp->Transform(info.Rotate, info.Mirror);
}

void TFlexRegularPolygon::GetAnchorPoint(TPoint& point)
{
    // The anchor is the first vertex in paint coordinates, falling back to the paint rectangle's
    // corner when there are no vertices.
    const std::vector<TPoint> v = ScaledVertices(GetPaintRect());
    point = v.empty() ? GetPaintRect().TopLeft() : v.front();
}

int TFlexRegularPolygon::GetLinkPointCount() { return int(FVertices.size()); }

TPoint TFlexRegularPolygon::GetLinkPoint(int index)
{
    if (index < 0 || index >= int(FVertices.size()))
        return {};
    // Link points are in the control's own frame, (0,0) to (Width,Height). An index out of range
    // gives a default point.
    return ScaledVertices({0, 0, GetWidth(), GetHeight()})[size_t(index)];
}

void TFlexRegularPolygon::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    const int32_t width = PenProp->GetActiveWidth();
    if (width >= 1) {
        // The refresh area grows by half the pen width plus a fixed 2000 on each side, so a pen of
        // 3000 widens it by 3500. A pen under 1 leaves the area as it is.
        const int32_t d = width / 2 + 2000;
        rect = InflateRect(rect, d, d);
    }
}

bool TFlexRegularPolygon::IsPointInside(int32_t x, int32_t y)
{
    const int32_t scale = ShapeScale(this);
    const int32_t penWidth = PenProp->GetActiveWidth();
    // The tolerance is 4 at screen scale, turned into document units, plus half the pen, so a
    // thick outline is hit along its whole width.
    const int32_t d = RemoveScale(4, scale) + penWidth / 2;
    // In the control's own frame, document units.
    const TPoint p = ClientToLocal({x, y});
    const TRect own{0, 0, GetWidth(), GetHeight()};
    // Points clearly outside the box are rejected before the path is built.
    if (p.X < -d || p.Y < -d || p.X > own.Right + d || p.Y > own.Bottom + d)
        return false;
    TPointArray points = ScaledVertices(own);
    TPointTypeArray types(points.size(), ptNode);
    types.back() = ptEndNodeClose;
    // The interior counts as a hit when the brush paints, or when HitsUnfilled says so. The
    // outline counts only when the pen has a width.
    const bool fill = !BrushProp->IsClear() || HitsUnfilled(this);
    return PointOnPath(points, types, p, nullptr, nullptr, d, fill, penWidth >= 1);
}

void TFlexRegularPolygon::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    const std::vector<TPoint> points = ScaledVertices(paintRect);
    TRegion clip;
    // Only an alternate-fill, non-clear brush gets the polygon itself as a clip region; otherwise
    // the region passed to PaintShapeBackground stays empty.
    if (BrushProp->IsPaintAlternate() && !BrushProp->IsClear())
        clip = TRegion::CreatePolygon(points, pfmAlternate);
    PaintShapeBackground(canvas, *PenProp, *BrushProp, paintRect, clip, ShapeScale(this));
    canvas.Polygon(points);
}

TFlexControl* TFlexRegularPolygon::CreateCurveControl()
{
    // The curve is built in the control's own frame, and its last point closes the figure.
    const TPointArray points = ScaledVertices({0, 0, GetWidth(), GetHeight()});
    TPointTypeArray types(points.size(), ptNode);
    types.back() = ptEndNodeClose;
    return CreateShapeCurve(this, *BrushProp, *PenProp, points, types);
}

} // namespace varnex
