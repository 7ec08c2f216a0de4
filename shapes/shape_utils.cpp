/*
 * Supplies what the closed shapes share: the owner's scale and hit-test flag, with defaults for a
 * control that has no owner; a pen property reduced to the widths outlines measure; background
 * painting; and the conversion of a shape into a curve. CreateShapeCurve carries the brush and pen
 * over through CopyPublishedValues, which walks a property's published list and recurses into
 * nested complex properties.
 */
#include "shapes/shape_utils.h"

#include "platform/scope_guard.h"
#include "shapes/flex_curve.h"
#include "vector/paint_utils.h"

namespace varnex {

int32_t ShapeScale(const TFlexControl* control) { return control->Owner() ? control->Owner()->Scale() : 100; }

bool HitsUnfilled(const TFlexControl* control) { return control->Owner() && control->Owner()->HitUnfilledShapes; }

TShapePen ShapePen(const TPenProp& pen)
{
    TShapePen result;
    result.Width = pen.GetActiveWidth();
    result.Visible = result.Width > 0;
    // The style is read at 100 per cent, while the width is the active width, unscaled.
    result.InsideFrame = pen.GetPenParams(100).Style == psInsideFrame;
    return result;
}

TScaledPen ScaledPen(const TPenProp& pen, int32_t scale)
{
    const TPenParams params = pen.GetPenParams(scale);
    TScaledPen result;
    result.Clear = params.Style == psClear;
    // A pen that is not clear is never narrower than one pixel, however small the scale.
    result.Width = result.Clear ? 0 : std::max(params.Width, 1);
    result.InsideFrame = params.Style == psInsideFrame;
    return result;
}

void PaintShapeBackground(
    TCanvas& canvas, TPenProp& pen, TBrushProp& brush, const TRect& paintRect, const TRegion& region, int32_t scale)
{
    pen.Setup(&canvas, scale);
    brush.Setup(&canvas, scale);
    if (!brush.IsPaintAlternate() || brush.IsClear())
        return;
    // Only an alternate brush that is not clear gets here. The previous clip is put back after the
    // fill, and pen and brush are selected again for the drawing that follows.
    const std::optional<TRegion> previous = IntersectClipRegion(canvas, region);
    brush.PaintAlternate(canvas, paintRect, canvas.ClipRect(), scale);
    canvas.SelectClipRegion(previous);
    pen.Setup(&canvas, scale);
    brush.Setup(&canvas, scale);
}

void CopyPublishedValues(TCustomProp& from, TCustomProp& to)
{
    const TPublishedProps* published = from.Published();
    // Properties of different classes, or a property without a published list, copy nothing.
    // Entries lacking a getter or a setter are skipped.
    if (!published || to.ClassType() != from.ClassType())
        return;
    for (const TPublishedProp& p : *published) {
        if (p.Kind == pkComplex) {
            TCustomProp* a = p.Object ? p.Object(from) : nullptr;
            TCustomProp* b = p.Object ? p.Object(to) : nullptr;
            if (a && b)
                CopyPublishedValues(*a, *b);
        } else if (p.Get && p.Set) {
            p.Set(to, p.Get(from));
        }
    }
}

TFlexControl* CreateShapeCurve(
    TFlexControl* shape, TBrushProp& brush, TPenProp& pen, const TPointArray& points, const TPointTypeArray& types)
{
    TFlexCurve* curve = TFlexCurve::Create(shape->Owner(), shape->Parent(), shape->Layer());
    if (!curve)
        return nullptr; // a handler freed it while it was made
    CopyPublishedValues(brush, *curve->BrushProp);
    CopyPublishedValues(pen, *curve->PenProp);
    // The points are in the shape's frame: the curve takes its place from the
    // shape and its size from the points.
    curve->BeginUpdate();
    // The guard ends the update on every way out, so EndUpdate runs once after the placement and
    // the points are set.
    TScopeGuard end([curve] { curve->EndUpdate(); });
    curve->SetLeft(shape->GetLeft());
    curve->SetTop(shape->GetTop());
    curve->SetPointsEx(points, types);
    return curve;
}

} // namespace varnex
