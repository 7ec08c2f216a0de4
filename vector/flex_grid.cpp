/*
 * Runs the document grid as a service control. It hides the geometry properties, reports the
 * owner's document size as its width and height, and repaints when a setting changes. DoSnap
 * corrects a move or resize delta so that the chosen edges or the centre land on grid lines,
 * working in document units. PaintGrid draws two layers in screen pixels: a pixel grid with a step
 * of scale/100, and a document grid of lines or dots whose units are a thousandth of that step.
 */
#include "vector/flex_grid.h"

#include "platform/canvas.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/link_props.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace varnex {

void TFlexGrid::CreateProperties()
{
    TFlexServiceControl::CreateProperties();
    for (TCustomProp* prop : {static_cast<TCustomProp*>(LeftProp), static_cast<TCustomProp*>(TopProp),
             static_cast<TCustomProp*>(WidthProp), static_cast<TCustomProp*>(HeightProp),
             static_cast<TCustomProp*>(LayerProp), static_cast<TCustomProp*>(ReferenceProp)})
        HideProp(prop);
    // The grid takes no ID: the IDs of the document's objects stay theirs.
    IDProp->SetStyle(IDProp->Style() | psReadOnly);
    // Width and height are hidden and read through these handlers as the owner's document size.
    // Without an owner, value stays as the caller passed it.
    WidthProp->OnGetValue = [this](TIntProp*, int32_t& value) {
        if (Owner())
            value = Owner()->DocWidth();
    };
    HeightProp->OnGetValue = [this](TIntProp*, int32_t& value) {
        if (Owner())
            value = Owner()->DocHeight();
    };
}

void TFlexGrid::InitControl()
{
    TFlexServiceControl::InitControl();
    SetName(QStringLiteral("Grid"));
    AlwaysPaint = true;
}

// Assigns only a differing value and invalidates only when repaint is set and the grid is visible.
// SetGridPixColor passes FShowPixGrid, so changing the pixel colour while the pixel grid is hidden
// paints nothing.
template <class T>
void TFlexGrid::Change(T& field, T value, bool repaint)
{
    if (field == value)
        return;
    field = value;
    if (repaint && GetVisible())
        Invalidate();
}

void TFlexGrid::SetSnapToGrid(bool value) { Change(FSnapToGrid, value); }
void TFlexGrid::SetSnapStyle(TFlexSnaps value) { Change(FSnapStyle, value); }
void TFlexGrid::SetShowPixGrid(bool value) { Change(FShowPixGrid, value); }
void TFlexGrid::SetGridStyle(TFlexGridStyle value) { Change(FGridStyle, value); }
void TFlexGrid::SetGridColor(TColor value) { Change(FGridColor, value); }
void TFlexGrid::SetGridPixColor(TColor value) { Change(FGridPixColor, value, FShowPixGrid); }
void TFlexGrid::SetHSize(int32_t value) { Change(FHSize, value); }
void TFlexGrid::SetVSize(int32_t value) { Change(FVSize, value); }
void TFlexGrid::SetHOffset(int32_t value) { Change(FHOffset, value); }
void TFlexGrid::SetVOffset(int32_t value) { Change(FVOffset, value); }

// ---------------------------------------------------------------------------
// Snapping

namespace {

bool Has(TFlexSnaps set, TFlexSnap snap) { return (set & SnapBit(snap)) != 0; }

// The best correction of one axis so far: the smallest in size, the first on ties.
struct TAxisBest {
    // Empty until the first offer. The strict comparison keeps the earlier of two equal-sized
    // corrections.
    std::optional<int64_t> Value;
    void Offer(int64_t correction)
    {
        if (!Value || std::llabs(correction) < std::llabs(*Value))
            Value = correction;
    }
};

// The grid line nearest to value on an axis of step and offset.
int64_t NearestLine(int64_t value, int32_t step, int32_t offset)
{
    // Example: value 130, step 50, offset 10 gives 120 / 50 = 2.4, which rounds to 2, so the line
    // is 2 * 50 + 10 = 110.
    const int64_t n = Round(static_cast<double>(value - offset) / step);
    return n * step + offset;
}

} // namespace

void TFlexGrid::DoSnap(const TRect& rect, TPoint& delta, int32_t hSize, int32_t vSize, int32_t hOffset, int32_t vOffset,
    int resizeKind, TFlexSnaps snapStyle)
{
    // Widened to 64 bits so that adding delta and summing two edges for the centre cannot
    // overflow.
    int64_t left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
    TFlexSnaps candidates = 0;
    const bool resizing = resizeKind != 0;
    // A move shifts all four edges and takes the snap style as the candidates. A resize moves only
    // the edges its marker drags: marker 3 (top-right) moves top and right, marker 5 only right.
    if (!resizing) {
        left += delta.X;
        right += delta.X;
        top += delta.Y;
        bottom += delta.Y;
        candidates = snapStyle;
    } else {
        if (resizeKind == 1 || resizeKind == 4 || resizeKind == 6) {
            left += delta.X;
            candidates |= SnapBit(snLeft);
        }
        if (resizeKind == 1 || resizeKind == 2 || resizeKind == 3) {
            top += delta.Y;
            candidates |= SnapBit(snTop);
        }
        if (resizeKind == 3 || resizeKind == 5 || resizeKind == 8) {
            right += delta.X;
            candidates |= SnapBit(snRight);
        }
        if (resizeKind == 6 || resizeKind == 7 || resizeKind == 8) {
            bottom += delta.Y;
            candidates |= SnapBit(snBottom);
        }
        if (Has(snapStyle, snCenter))
            candidates |= SnapBit(snCenter);
        // Unless snAll is set, candidates keep only the style's edges. With the default left and
        // top style, resizing by marker 5 snaps nothing.
        if (!Has(snapStyle, snAll))
            candidates &= snapStyle;
    }
    // snAll makes every edge and the centre candidates, for moves and resizes alike.
    if (Has(snapStyle, snAll))
        candidates = SnapBit(snLeft) | SnapBit(snTop) | SnapBit(snRight) | SnapBit(snBottom) | SnapBit(snCenter);

    TAxisBest h, v;
    // A step below 1 leaves that axis unsnapped, which also keeps NearestLine from dividing by
    // zero.
    if (hSize >= 1) {
        if (Has(candidates, snLeft))
            h.Offer(NearestLine(left, hSize, hOffset) - left);
        if (Has(candidates, snRight))
            h.Offer(NearestLine(right, hSize, hOffset) - right);
        if (Has(candidates, snCenter)) {
            const int64_t line = NearestLine((left + right) / 2, hSize, hOffset);
            // Resizing moves one edge: the centre moves by half of it.
            h.Offer(resizing ? 2 * line - (left + right) : line - (left + right) / 2);
        }
    }
    if (vSize >= 1) {
        if (Has(candidates, snTop))
            v.Offer(NearestLine(top, vSize, vOffset) - top);
        if (Has(candidates, snBottom))
            v.Offer(NearestLine(bottom, vSize, vOffset) - bottom);
        if (Has(candidates, snCenter)) {
            const int64_t line = NearestLine((top + bottom) / 2, vSize, vOffset);
            v.Offer(resizing ? 2 * line - (top + bottom) : line - (top + bottom) / 2);
        }
    }
    // Per axis, the smallest correction among the edges and the centre wins. The sum is cast back
    // to 32 bits.
    if (h.Value)
        delta.X = static_cast<int32_t>(delta.X + *h.Value);
    if (v.Value)
        delta.Y = static_cast<int32_t>(delta.Y + *v.Value);
}

void TFlexGrid::SnapRect(const TRect& rect, TPoint& delta, int resizeKind)
{
    DoSnap(rect, delta, FHSize, FVSize, FHOffset, FVOffset, resizeKind, FSnapStyle);
}

// ---------------------------------------------------------------------------
// Painting

void TFlexGrid::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    TRect clip = paintRect;
    // The painted area is narrowed by the context's clip rect and then by the bounding box of the
    // canvas's clip region.
    if (!context.ClipRect.IsEmpty())
        clip = IntersectRect(clip, context.ClipRect);
    if (const auto& region = canvas.ClipRegion())
        clip = IntersectRect(clip, region->GetBox());
    PaintGrid(canvas, paintRect, clip, Owner() ? Owner()->Scale() : 100);
}

namespace {

// Positions pos(i) = Round(start + i * step), i = 0, 1, ..., below limit: calls
// draw for those inside [clipFrom, clipTo). Starting next to clipFrom gives the
// same positions as a walk from i = 0.
template <class F>
void WalkPositions(double start, double step, int64_t limit, int64_t clipFrom, int64_t clipTo, bool inclusive, F draw)
{
    if (!(step > 0))
        return;
    // Starts one index before the one computed for clipFrom so that rounding cannot skip the first
    // visible position. The index never goes below 0.
    int64_t i = std::max<int64_t>(0, static_cast<int64_t>(std::floor((clipFrom - start) / step)) - 1);
    for (;; ++i) {
        const int64_t pos = Round(start + static_cast<double>(i) * step);
        // Inclusive walks also draw at limit itself, so dots can fall on the right and bottom edge
        // lines.
        if (inclusive ? pos > limit : pos >= limit)
            break;
        // Positions grow with i, so the first one at or past clipTo ends the walk.
        if (pos >= clipTo)
            break;
        if (pos >= clipFrom)
            draw(static_cast<int32_t>(pos));
    }
}

} // namespace

void TFlexGrid::PaintGrid(TCanvas& canvas, const TRect& paintRect, const TRect& clipRect, int32_t scale)
{
    const TRect clip = IntersectRect(clipRect, paintRect);
    // Dots may fall on the page's right and bottom edge lines.
    const TRect dotClip =
        IntersectRect(clipRect, {paintRect.Left, paintRect.Top, paintRect.Right + 1, paintRect.Bottom + 1});
    // A non-positive scale or an empty dot clip paints nothing.
    if (scale <= 0 || dotClip.IsEmpty())
        return;
    // The brush is restored on return. A solid style with no bitmap makes FillRect paint the plain
    // colour.
    TValueRestorer<TBrush> brush(canvas.Brush());
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Bitmap = TBitmap();

    // One line per document pixel when a pixel is at least 4 screen pixels.
    if (FShowPixGrid && scale >= 400 && !clip.IsEmpty()) {
        canvas.Brush().Color = FGridPixColor;
        const double step = scale / 100.0;
        WalkPositions(paintRect.Left, step, paintRect.Right, clip.Left, clip.Right, false, [&](int32_t x) {
            canvas.FillRect({x, clip.Top, x + 1, clip.Bottom});
        });
        WalkPositions(paintRect.Top, step, paintRect.Bottom, clip.Top, clip.Bottom, false, [&](int32_t y) {
            canvas.FillRect({clip.Left, y, clip.Right, y + 1});
        });
    }

    // A document step of 1 or less, or the colour clNone, skips the document grid.
    if (FHSize <= 1 || FVSize <= 1 || FGridColor == clNone)
        return;
    canvas.Brush().Color = FGridColor;
    // f is screen pixels per grid unit. Example: at scale 100 with HSize 1000, sx is 1 and doubles
    // to 2 and then 4, so every fourth pixel column is drawn.
    const double f = scale / 100000.0;
    double sx = FHSize * f;
    while (sx < 4)
        sx *= 2;
    double sy = FVSize * f;
    while (sy < 4)
        sy *= 2;
    // The offset is taken modulo the step, so the first line lies within one step of the page
    // edge.
    const double x0 = paintRect.Left + (FHOffset % FHSize) * f;
    const double y0 = paintRect.Top + (FVOffset % FVSize) * f;

    if (FGridStyle == gsLines) {
        if (clip.IsEmpty())
            return;
        // With the frame visible, the limit drops by one, so no line is drawn on the last pixel
        // column.
        const int frame = DocFrameVisible ? 1 : 0;
        WalkPositions(x0, sx, paintRect.Right - frame, clip.Left, clip.Right, false, [&](int32_t x) {
            canvas.FillRect({x, clip.Top, x + 1, clip.Bottom});
        });
        WalkPositions(y0, sy, paintRect.Bottom - frame, clip.Top, clip.Bottom, false, [&](int32_t y) {
            canvas.FillRect({clip.Left, y, clip.Right, y + 1});
        });
    } else {
        // Rows outside and columns inside, both inclusive against dotClip, which reaches one pixel
        // past the page on the right and bottom.
        WalkPositions(y0, sy, paintRect.Bottom, dotClip.Top, dotClip.Bottom, true, [&](int32_t y) {
            WalkPositions(x0, sx, paintRect.Right, dotClip.Left, dotClip.Right, true, [&](int32_t x) {
                canvas.FillRect({x, y, x + 1, y + 1});
            });
        });
    }
}

} // namespace varnex
