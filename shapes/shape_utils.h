#pragma once

// What the closed shapes share: the panel's scale and flags as a shape sees
// them, the pen measures their outlines, hit tests and refresh rects take,
// and the brush and pen set-up of their painting.

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/region.h"
#include "vector/flex_control.h"
#include "vector/graphic_props.h"

#include <cstdint>

namespace varnex {

// The owner's scale in per cent (100 without an owner).
int32_t ShapeScale(const TFlexControl* control);
// The owner asks hit tests to treat every shape as filled.
bool HitsUnfilled(const TFlexControl* control);

// The pen in document units as outlines measure it: its width (0 when it draws
// nothing), and whether it is drawn inside the figure.
struct TShapePen {
    int32_t Width = 0;
    bool Visible = false;
    bool InsideFrame = false;
    // Visible, not inside the figure and wider than one pixel: the half that
    // lies outside the figure counts.
    bool Overhangs() const { return Visible && !InsideFrame && Width > 1000; }
};
TShapePen ShapePen(const TPenProp& pen);

// The pen's width in pixels at the scale (0 for a clear pen), and whether it
// is drawn inside the figure there.
struct TScaledPen {
    int32_t Width = 0;
    bool Clear = true;
    bool InsideFrame = false;
};
TScaledPen ScaledPen(const TPenProp& pen, int32_t scale);

// Sets up pen and brush; a gradient or bitmap brush is first painted into
// paintRect clipped to the region (then pen and brush are set up again).
void PaintShapeBackground(
    TCanvas& canvas, TPenProp& pen, TBrushProp& brush, const TRect& paintRect, const TRegion& region, int32_t scale);

// Copies every published value of one complex property into another of the same class.
void CopyPublishedValues(TCustomProp& from, TCustomProp& to);

// A new curve with the shape's owner, parent and layer, its rectangle, brush
// and pen, and the outline (in the shape's own frame) as its points.
TFlexControl* CreateShapeCurve(
    TFlexControl* shape, TBrushProp& brush, TPenProp& pen, const TPointArray& points, const TPointTypeArray& types);

} // namespace varnex
