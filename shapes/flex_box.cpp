/*
 * Implements the plain or round-cornered box: it registers its brush, pen and roundness
 * properties, and every later step reads the roundness through GetRoundness. The roundness decides
 * the number and placement of link points, the anchor, the hit-test region, the painted outline
 * and the curve the box converts into. CreateBoxRegion is shared by painting, which clips to it
 * for alternate brushes, and by hit testing, which widens it by the pen and, for a hollow box,
 * cuts it down to a band along the outline.
 */
#include "shapes/flex_box.h"

#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "shapes/shape_utils.h"
#include "vector/flex_utils.h"
#include "vector/units.h"

#include <algorithm>

namespace varnex {

void TFlexBox::CreateProperties()
{
    TFlexControl::CreateProperties();
    BrushProp = AddProp<TBrushProp>(QStringLiteral("Brush"));
    PenProp = AddProp<TPenProp>(QStringLiteral("Pen"));
    RoundnessProp = AddProp<TIntProp>(QStringLiteral("Roundness"));
    // The diameter is scaled with the document and is shown to the user.
    RoundnessProp->SetStyle(psVisible | psScaled);
}

void TFlexBox::InitControl()
{
    SetWidth(1);
    SetHeight(1);
    TFlexControl::InitControl();
    SetVisible(true);
}

void TFlexBox::Transform(const TTransformInfo& info)
{
    // A handler told of the new rectangle may free the box.
    TLiveGuard alive(LiveTracker());
    TFlexControl::Transform(info);
    if (alive)
        BrushProp->Transform(info.Rotate, info.Mirror);
}

void TFlexBox::PropChanged(TPropList* props, TCustomProp* prop)
{
    // A handler told of the change may free the box.
    TLiveGuard alive(LiveTracker());
    TFlexControl::PropChanged(props, prop);
    if (!alive)
        return;
    // The corners decide how many link points there are and where.
    if (prop == RoundnessProp)
        DoNotify(fnLinkPoints);
}

void TFlexBox::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // An empty subName means the property as a whole; a square box does not store its roundness.
    if (prop == RoundnessProp && subName.isEmpty())
        isStored = GetRoundness() != 0;
    else
        TFlexControl::PropStored(props, prop, subName, isStored);
}

void TFlexBox::GetAnchorPoint(TPoint& point)
{
    const TRect doc = GetDocRect();
    // The anchor sits on the top edge where the left corner's curve ends. For example, width 100
    // and roundness 40 give Left + 20; a roundness above the width is capped at the width, which
    // puts the anchor in the middle.
    const TPoint p{doc.Left + std::min(GetRoundness(), GetWidth()) / 2, doc.Top};
    point = Owner() ? Owner()->DocToClient(p) : p;
}

// A square box has its four corners, four edge middles and the centre. A rounded box replaces each
// corner with the two points where that corner's curve meets its edges, which gives four more.
int TFlexBox::GetLinkPointCount() { return GetRoundness() != 0 ? 13 : 9; }

TPoint TFlexBox::GetLinkPoint(int index)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t roundness = GetRoundness();
    if (roundness == 0) {
        switch (index) {
        case 0: return {0, 0};
        case 1: return {w / 2, 0};
        case 2: return {w, 0};
        case 3: return {w, h / 2};
        case 4: return {w, h};
        case 5: return {w / 2, h};
        case 6: return {0, h};
        case 7: return {0, h / 2};
        case 8: return {w / 2, h / 2};
        default: return {};
        }
    }
    // Example: w 100, h 40, roundness 60 give r 30. The box is not wide, so indexes 0 and 2 are
    // (30,0) and (70,0). It is high, so indexes 3 and 5 both fall on (100,20), the same point as
    // index 4.
    const int32_t r = roundness / 2;
    // Corners rounder than the side is long meet in the side's middle.
    const bool wide = roundness > w;
    const bool high = roundness > h;
    switch (index) {
    case 0: return wide ? TPoint{w / 2, 0} : TPoint{r, 0};
    case 1: return {w / 2, 0};
    case 2: return wide ? TPoint{w / 2, 0} : TPoint{w - r, 0};
    case 3: return high ? TPoint{w, h / 2} : TPoint{w, r};
    case 4: return {w, h / 2};
    case 5: return high ? TPoint{w, h / 2} : TPoint{w, h - r};
    case 6: return wide ? TPoint{w / 2, h} : TPoint{w - r, h};
    case 7: return {w / 2, h};
    case 8: return wide ? TPoint{w / 2, h} : TPoint{r, h};
    case 9: return high ? TPoint{0, h / 2} : TPoint{0, h - r};
    case 10: return {0, h / 2};
    case 11: return high ? TPoint{0, h / 2} : TPoint{0, r};
    case 12: return {w / 2, h / 2};
    default: return {};
    }
}

void TFlexBox::GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect)
{
    TFlexControl::GetRefreshRect(paintX, paintY, rect);
    const TShapePen pen = ShapePen(*PenProp);
    if (!pen.Overhangs())
        return;
    // A mitred join reaches out beyond half the width at the corners.
    const int32_t d = PenProp->Join() == pjMiter ? pen.Width : pen.Width / 2;
    rect = InflateRect(rect, d, d);
}

TRegion TFlexBox::CreateBoxRegion(const TRect& rect, bool forHitTest)
{
    const int32_t scale = ShapeScale(this);
    const TScaledPen pen = ScaledPen(*PenProp, scale);
    const int32_t diameter = ApplyScale(GetRoundness(), scale);
    TRect r = rect;
    if (forHitTest) {
        // Thin pens widen the hit area by their own width, and any pen by at most 2. An
        // outside-centred pen adds half its width: a 6-unit pen gives 2 + 3 = 5.
        int32_t grow = std::min(pen.Width, 2);
        if (!pen.Clear && !pen.InsideFrame && pen.Width > 1)
            grow += pen.Width / 2;
        r = InflateRect(r, grow, grow);
    }
    auto figure = [&](const TRect& box) {
        if (diameter == 0)
            return TRegion(box);
        TRect b = box;
        // A pen of two or more units narrows the figure by one at the top-left; a thinner pen
        // grows it by one at the right and bottom.
        if (pen.Width >= 2) {
            ++b.Left;
            ++b.Top;
        } else {
            ++b.Right;
            ++b.Bottom;
        }
        return TRegion::CreateRoundRect(b, diameter, diameter);
    };
    TRegion region = figure(r);
    if (forHitTest && BrushProp->IsClear() && !HitsUnfilled(this)) {
        // Hollow: only a band of at least three pixels plus the pen along the outline.
        const int32_t band = 3 + pen.Width;
        const TRect inner = InflateRect(r, -band, -band);
        if (!inner.IsEmpty())
            region = region.Xored(figure(inner).Intersected(region));
    }
    return region;
}

bool TFlexBox::IsPointInside(int32_t x, int32_t y)
{
    // A filled square box is hit anywhere in its refresh rect, pen overhang included, mapped to
    // client coordinates. Every other box is tested against its region.
    if (GetRoundness() == 0 && !BrushProp->IsClear()) {
        const TRect doc = GetDocRect();
        TRect refresh;
        GetRefreshRect(doc.Left, doc.Top, refresh);
        const TRect client = Owner() ? Owner()->DocToClientRect(refresh) : refresh;
        return client.Contains({x, y});
    }
    return CreateBoxRegion(GetPaintRect(), true).Contains(x, y);
}

void TFlexBox::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    const int32_t scale = ShapeScale(this);
    TRegion clip;
    if (BrushProp->IsPaintAlternate() && !BrushProp->IsClear())
        clip = CreateBoxRegion(paintRect, false);
    PaintShapeBackground(canvas, *PenProp, *BrushProp, paintRect, clip, scale);
    TRect r = paintRect;
    // With no pen outlining it, the figure is grown by one unit at the right and bottom.
    if (canvas.Pen().Style == psClear) {
        ++r.Right;
        ++r.Bottom;
    }
    const int32_t diameter = ApplyScale(GetRoundness(), scale);
    if (diameter != 0)
        canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, diameter, diameter);
    else
        canvas.Rectangle(r);
}

TFlexControl* TFlexBox::CreateCurveControl()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t roundness = GetRoundness();
    if (roundness == 0)
        return CreateShapeCurve(
            this, *BrushProp, *PenProp, {{0, 0}, {w, 0}, {w, h}, {0, h}}, {ptNode, ptNode, ptNode, ptEndNodeClose});
    // Each corner a Bezier whose control points lie k from the corner along its
    // edges. Corners rounder than a side is long meet in its middle, as the
    // box is drawn.
    const int32_t dx = std::min(roundness, w);
    const int32_t dy = std::min(roundness, h);
    const int32_t rx = dx / 2;
    const int32_t ry = dy / 2;
    // 0.44771525017 is one minus the usual circle-approximating Bezier factor (about 0.5523), so
    // each control point lies k from the corner. For example, dx 40 gives rx 20 and kx round(8.95)
    // = 9.
    const int32_t kx = int32_t(Round(dx * 0.44771525017 / 2));
    const int32_t ky = int32_t(Round(dy * 0.44771525017 / 2));
    // The points run clockwise from the end of the top-left curve. The closing node (0, ry) is
    // followed by the two control points of the top-left corner, which close the path.
    const TPointArray points{{rx, 0}, {w - rx, 0}, {w - kx, 0}, {w, ky}, {w, ry}, {w, h - ry}, {w, h - ky}, {w - kx, h},
        {w - rx, h}, {rx, h}, {kx, h}, {0, h - ky}, {0, h - ry}, {0, ry}, {0, ky}, {kx, 0}};
    const TPointTypeArray types{ptNode, ptNode, ptControl, ptControl, ptNode, ptNode, ptControl, ptControl, ptNode,
        ptNode, ptControl, ptControl, ptNode, ptEndNodeClose, ptControl, ptControl};
    return CreateShapeCurve(this, *BrushProp, *PenProp, points, types);
}

} // namespace varnex
