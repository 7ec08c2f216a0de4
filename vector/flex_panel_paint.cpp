// The panel's painting, zoom and scrolling: coordinate mapping with the scroll
// origin, scroll ranges, the page look (frame, shadow, surround), the painter
// used by the window, clones, the clipboard, export and printing, and the
// window's double-buffered paint.

#include "platform/qt_canvas.h"
#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_containers.h"
#include "vector/flex_grid.h"
#include "vector/flex_paint_index.h"
#include "vector/flex_panel.h"
#include "vector/paint_utils.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// Document lengths are scaled by scale/100000: a page 800000 units wide at scale 100 comes out as
// 800 pixels, and at scale 200 as 1600.
int32_t ApplyPanelScale(int32_t value, int32_t scale) { return MulDiv(value, scale, 100000); }

// What a paint of the document paints whole: the object asked for when it
// belongs to the panel, else the active scheme, else the first.
TFlexControl* PaintTarget(const TFlexPanel& panel, TFlexControl* control)
{
    // An object from another panel is ignored. The active scheme, then scheme 0, stands in for it.
    // With no schemes the result is null.
    if (control && control->Owner() == &panel)
        return control;
    if (panel.ActiveScheme())
        return panel.ActiveScheme();
    if (panel.Schemes() && panel.Schemes()->GetChildCount() > 0)
        return panel.Schemes()->GetScheme(0);
    return nullptr;
}

// Fills rect except where it meets hole (up to four bands around it).
void FillAround(TCanvas& canvas, const TRect& rect, const TRect& hole)
{
    // Example: rect {0,0,100,100} and hole {20,30,60,70} give the top band {0,0,100,30}, the
    // bottom band {0,70,100,100}, the left band {0,30,20,70} and the right band {60,30,100,70}. A
    // hole touching an edge leaves that band empty, and it is skipped.
    const TRect h = IntersectRect(rect, hole);
    // An empty or non-overlapping hole means the whole rect is filled once.
    if (h.IsEmpty()) {
        canvas.FillRect(rect);
        return;
    }
    const TRect bands[] = {{rect.Left, rect.Top, rect.Right, h.Top}, {rect.Left, h.Bottom, rect.Right, rect.Bottom},
        {rect.Left, h.Top, h.Left, h.Bottom}, {h.Right, h.Top, rect.Right, h.Bottom}};
    for (const TRect& band : bands)
        if (!band.IsEmpty())
            canvas.FillRect(band);
}

} // namespace

// ---------------------------------------------------------------------------
// Coordinates

void TFlexPanel::DocToClientXY(int32_t& x, int32_t& y) const
{
    // This is a by-reference wrapper over the TPoint conversion, so both values are read before
    // either is overwritten.
    const TPoint p = DocToClient({x, y});
    x = p.X;
    y = p.Y;
}

void TFlexPanel::ClientToDocXY(int32_t& x, int32_t& y) const
{
    const TPoint p = ClientToDoc({x, y});
    x = p.X;
    y = p.Y;
}

// Without a host window the client size is 0, and a negative host width is reported as 0.
int32_t TFlexPanel::ClientWidth() const
{
    return FHost && FHost->HasWindow() ? std::max(0, FHost->ClientRect().Width()) : 0;
}

int32_t TFlexPanel::ClientHeight() const
{
    return FHost && FHost->HasWindow() ? std::max(0, FHost->ClientRect().Height()) : 0;
}

// ---------------------------------------------------------------------------
// Scrolling

bool TFlexPanel::ScrollBarShown(int axis) const
{
    // Masking with 1 maps any axis value onto index 0 (horizontal) or 1 (vertical). A bar counts
    // as shown only when the scroll range is larger than the client extent on that axis.
    const int a = axis & 1;
    return FScrollRange[a] > (a == 0 ? ClientWidth() : ClientHeight());
}

void TFlexPanel::UpdateScrollRanges()
{
    // Nothing is recomputed while painting is locked, which PaintDocument arranges for its own
    // duration, or while the panel is being destroyed.
    if (PaintLocked() || FDestroying)
        return;
    // A host may resize its client area while the bars change (a bar appears
    // or goes); that comes back here and is done again by the outer call.
    if (FRangesUpdating > 0) {
        FRangesAgain = true;
        return;
    }
    // FRangesUpdating is held at 1 so that a re-entrant call only raises FRangesAgain. The outer
    // loop then runs another pass, up to three in all.
    TValueRestorer<int> busy(FRangesUpdating, 1);
    for (int pass = 0; pass < 3; ++pass) {
        FRangesAgain = false;
        // The range is the scaled page plus the extra space on both sides. For example, 800000
        // units at scale 100 with 50 pixels of extra space gives 900.
        FScrollRange[0] = ApplyPanelScale(FDocWidth, FScale) + 2 * FExtraSpace[0];
        FScrollRange[1] = ApplyPanelScale(FDocHeight, FScale) + 2 * FExtraSpace[1];
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t client = axis == 0 ? ClientWidth() : ClientHeight();
            // With a range of 900 and a client of 600, positions clamp to 0..300. A client larger
            // than the range forces the position to 0.
            const int32_t maxPos = std::max(0, FScrollRange[axis] - client);
            FScrollPos[axis] = std::clamp(FScrollPos[axis], 0, maxPos);
            if (FHost && FHost->HasWindow())
                FHost->SetScrollBar(axis, 0, FScrollRange[axis], client, FScrollPos[axis]);
        }
        if (!FRangesAgain)
            break;
    }
    // The origin is derived once, after the ranges and positions have settled.
    UpdateOrigin();
}

void TFlexPanel::UpdateOrigin()
{
    // The origin depends on real client dimensions, so it is left unchanged without a window.
    if (PaintLocked() || FDestroying || !FHost || !FHost->HasWindow())
        return;
    const int32_t client[2] = {ClientWidth(), ClientHeight()};
    const int32_t page[2] = {ApplyPanelScale(FDocWidth, FScale), ApplyPanelScale(FDocHeight, FScale)};
    int32_t origin[2];
    for (int axis = 0; axis < 2; ++axis) {
        // Example without a bar: a page of 800 in a client of 1000 gives origin -100, so the page
        // starts 100 pixels in. With a bar at position 0 and extra space 50, the origin is -50.
        if (!ScrollBarShown(axis))
            origin[axis] = (page[axis] - client[axis]) / 2; // negative: the page is centred
        else
            origin[axis] = FScrollPos[axis] - FExtraSpace[axis];
    }
    FScrollOrigin = {origin[0], origin[1]};
    // The visible document rect comes from the client corners mapped through the new origin. fnPan
    // is sent only when that rect actually changed.
    const TPoint topLeft = ClientToDoc({0, 0});
    const TPoint bottomRight = ClientToDoc({client[0], client[1]});
    const TRect visible{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    if (visible != FVisibleDocRect) {
        FVisibleDocRect = visible;
        DoNotify(nullptr, fnPan);
    }
}

void TFlexPanel::ClientResized()
{
    // In auto-zoom mode SetScale ignores the value it is given and refits the page to the new
    // client size.
    if (FAutoZoom)
        SetScale(FScale);
    UpdateScrollRanges();
    InvalidateAll();
}

void TFlexPanel::SetScrollPos(int axis, int32_t pos)
{
    const int a = axis & 1;
    const int32_t client = a == 0 ? ClientWidth() : ClientHeight();
    // The position is clamped to the current range, and an unchanged position avoids a host update
    // and a repaint.
    pos = std::clamp(pos, 0, std::max(0, FScrollRange[a] - client));
    if (pos == FScrollPos[a])
        return;
    FScrollPos[a] = pos;
    if (FHost && FHost->HasWindow())
        FHost->SetScrollBar(a, 0, FScrollRange[a], client, pos);
    UpdateOrigin();
    InvalidateAll();
}

void TFlexPanel::ScrollBy(int32_t dx, int32_t dy)
{
    // Wide: SetScrollPos clamps what lies past the ends.
    auto moved = [](int32_t pos, int32_t delta) {
        // The sum is computed in 64 bits so that a large delta cannot overflow int32 before
        // clamping.
        return int32_t(std::clamp<int64_t>(int64_t(pos) + delta, INT32_MIN, INT32_MAX));
    };
    // Axes without a visible bar do not scroll, so a centred page stays centred.
    if (dx != 0 && ScrollBarShown(0))
        SetScrollPos(0, moved(FScrollPos[0], dx));
    if (dy != 0 && ScrollBarShown(1))
        SetScrollPos(1, moved(FScrollPos[1], dy));
}

// ---------------------------------------------------------------------------
// Zoom

void TFlexPanel::SetScale(int32_t value)
{
    if (PaintLocked())
        return;
    if (FAutoZoom) {
        // A page narrower or lower than one pixel at 100 % counts as one pixel.
        const int64_t byWidth = int64_t(ClientWidth()) * 100 / std::max(1, FDocWidth / 1000);
        const int64_t byHeight = int64_t(ClientHeight()) * 100 / std::max(1, FDocHeight / 1000);
        // The 64-bit result is first narrowed safely, then limited to MinScale..MaxScale.
        value = int32_t(std::clamp<int64_t>(std::min(byWidth, byHeight), INT32_MIN, INT32_MAX));
    }
    value = std::clamp(value, MinScale, MaxScale);
    // An unchanged scale causes no recompute, no repaint and no fnScale notification.
    if (value == FScale)
        return;
    FScale = value;
    UpdateScrollRanges();
    InvalidateAll();
    DoNotify(nullptr, fnScale);
}

void TFlexPanel::SetAutoZoom(bool value)
{
    if (value == FAutoZoom)
        return;
    FAutoZoom = value;
    // Once the flag is set, SetScale computes the fitting scale itself; the argument only has to
    // reach that path.
    if (FAutoZoom)
        SetScale(FScale - 1);
}

void TFlexPanel::ZoomToPoint(int32_t newScale, const TRect* rect)
{
    if (PaintLocked())
        return;
    TPoint fixed;
    if (rect) {
        // The middle of a rect as wide as the whole coordinate range.
        fixed = {int32_t(rect->Left + (int64_t(rect->Right) - rect->Left) / 2),
            int32_t(rect->Top + (int64_t(rect->Bottom) - rect->Top) / 2)};
    } else {
        // Without a rect, the client centre converted to document coordinates is kept in place. It
        // is made relative to the schemes' position.
        fixed = ClientToDoc({ClientWidth() / 2, ClientHeight() / 2});
        if (FSchemes) {
            fixed.X -= FSchemes->GetLeft();
            fixed.Y -= FSchemes->GetTop();
        }
    }
    SetScale(newScale);
    // The fixed point in pixels at the new scale is aimed at the client centre. Example: fixed.X
    // 400000 at scale 200 gives 800; with extra space 50 and a client 600 wide, the wanted
    // position is 50+800-300 = 550 before clamping.
    const int32_t x = ApplyPanelScale(fixed.X, FScale);
    const int32_t y = ApplyPanelScale(fixed.Y, FScale);
    const int32_t client[2] = {ClientWidth(), ClientHeight()};
    const int32_t wanted[2] = {FExtraSpace[0] + x - client[0] / 2, FExtraSpace[1] + y - client[1] / 2};
    for (int axis = 0; axis < 2; ++axis) {
        // Positions are set directly on both axes, followed by one origin update and one repaint.
        FScrollPos[axis] = std::clamp(wanted[axis], 0, std::max(0, FScrollRange[axis] - client[axis]));
        if (FHost && FHost->HasWindow())
            FHost->SetScrollBar(axis, 0, FScrollRange[axis], client[axis], FScrollPos[axis]);
    }
    UpdateOrigin();
    InvalidateAll();
}

// ---------------------------------------------------------------------------
// The page look

void TFlexPanel::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    InvalidateAll();
}

void TFlexPanel::SetDocFrameColor(TColor value)
{
    if (value == FDocFrameColor)
        return;
    FDocFrameColor = value;
    // The frame and shadow colours only matter while the frame is shown, so otherwise no repaint
    // is needed.
    if (FShowDocFrame)
        InvalidateAll();
}

void TFlexPanel::SetDocShadowColor(TColor value)
{
    if (value == FDocShadowColor)
        return;
    FDocShadowColor = value;
    if (FShowDocFrame)
        InvalidateAll();
}

void TFlexPanel::SetDocSpaceBrush(const TBrush& value)
{
    if (value == FDocSpaceBrush)
        return;
    FDocSpaceBrush = value;
    InvalidateAll();
}

void TFlexPanel::SetDocSpaceFill(bool value)
{
    if (value == FDocSpaceFill)
        return;
    FDocSpaceFill = value;
    InvalidateAll();
}

void TFlexPanel::SetDocClipping(bool value)
{
    if (value == FDocClipping)
        return;
    FDocClipping = value;
    InvalidateAll();
}

void TFlexPanel::SetShowDocFrame(bool value)
{
    if (value == FShowDocFrame)
        return;
    FShowDocFrame = value;
    InvalidateAll();
}

void TFlexPanel::SetSchemeBkStretch(bool value)
{
    if (value == FSchemeBkStretch)
        return;
    FSchemeBkStretch = value;
    InvalidateAll();
}

void TFlexPanel::SetHorzExtraSpace(int32_t value)
{
    if (value == FExtraSpace[0])
        return;
    FExtraSpace[0] = value;
    // Extra space is part of the scroll range, so the ranges and the origin are recomputed.
    UpdateScrollRanges();
}

void TFlexPanel::SetVertExtraSpace(int32_t value)
{
    if (value == FExtraSpace[1])
        return;
    FExtraSpace[1] = value;
    UpdateScrollRanges();
}

void TFlexPanel::SetFrostPan(bool value)
{
    // A change is refused while a frozen pan is running, so the pan's picture mode stays
    // consistent until EndFrozenPan.
    if (value == FFrostPan || FFrozenPanning)
        return;
    FFrostPan = value;
}

bool TFlexPanel::DocFrameVisible() const
{
    // No frame is drawn when it is switched off or when the scheme background is stretched.
    if (!FShowDocFrame || FSchemeBkStretch)
        return false;
    // The page fills the window: no room for a frame.
    const bool fills =
        FInPaint && FExtraSpace[0] == 0 && FExtraSpace[1] == 0 && FSavedOrigin.X >= 0 && FSavedOrigin.Y >= 0;
    // FSavedOrigin is only recorded during a paint, which is why FInPaint is checked as well.
    return !fills;
}

TAlphaBuffer* TFlexPanel::SharedAlphaBuffer()
{
    // The buffer is created on first request and then reused by every caller.
    if (!FSharedAlphaBuffer)
        FSharedAlphaBuffer = std::make_unique<TAlphaBuffer>();
    return FSharedAlphaBuffer.get();
}

// ---------------------------------------------------------------------------
// Painting

void TFlexPanel::PaintDocument(TCanvas& canvas, const TPaintContext& context, TFlexControl* control)
{
    if (FDestroying)
        return;
    // The painting state of the caller comes back at the end, whatever happens.
    struct TPaintState {
        TPoint Origin;
        int32_t Scale;
        TRect ClipRect;
    };
    // The caller's origin, scale and clip are captured here so that nested paints see their own
    // values restored.
    const TPaintState saved{FScrollOrigin, FScale, FPaintClipRect};
    // Only the outermost paint records the panel's real origin and scale, which DocFrameVisible
    // later reads through FSavedOrigin.
    const bool outermost = FPaintDepth == 0;
    if (outermost) {
        FSavedOrigin = FScrollOrigin;
        FSavedScale = FScale;
    }
    ++FPaintDepth;
    // Depth and lock stay raised until the guard below runs, even if painting leaves early through
    // the frozen-pan return.
    ++FPaintLock;
    const int canvasLevel = canvas.SaveState();
    TScopeGuard restore([&] {
        canvas.RestoreState(canvasLevel);
        --FPaintLock;
        --FPaintDepth;
        FScrollOrigin = saved.Origin;
        FScale = saved.Scale;
        FPaintClipRect = saved.ClipRect;
        // The outermost paint puts back the values saved at depth 0 and clears the paint clip,
        // whatever nested paints changed.
        if (outermost) {
            FScrollOrigin = FSavedOrigin;
            FScale = FSavedScale;
            FPaintClipRect = {};
        }
    });

    const TRect& paintRect = context.ClipRect;
    // What the objects are handed: the scale within its limits.
    TPaintContext inner = context;
    // Objects receive a scale within MinScale..MaxScale, even if the context asks for more.
    inner.Scale = std::clamp(context.Scale, MinScale, MaxScale);
    const bool forExport = !inner.ForWindow();
    FPaintClipRect = paintRect;
    // Example: a context origin of (100,50) with a paint rect whose top-left is (20,10) gives
    // FScrollOrigin (80,40).
    FScrollOrigin = {context.Origin.X - paintRect.Left, context.Origin.Y - paintRect.Top};
    FScale = inner.Scale;
    const TPoint o = FScrollOrigin;
    // The brush origin is moved to the page's corner so that patterns stay fixed to the page while
    // scrolling.
    canvas.SetBrushOrigin({-o.X, -o.Y});

    const int32_t w = ApplyPanelScale(FDocWidth, FScale);
    const int32_t h = ApplyPanelScale(FDocHeight, FScale);

    // During a frozen pan with a stored picture, the picture replaces the whole document paint.
    if (!forExport && FFrozenPanning && HasPanImage()) {
        PaintPanImage(canvas, paintRect);
        return;
    }

    // This is the page in canvas coordinates: its top-left corner lands at minus the origin.
    const TRect page{-o.X, -o.Y, w - o.X, h - o.Y};
    if (!forExport) {
        // The window colour goes where the page's own opaque background will
        // not paint over it (filling the window twice costs a good part of a
        // full repaint). A handler that paints first may change the document:
        // then the whole window is filled.
        TRect covered;
        // The covered area is only worked out for a full paint without an OnPaintScheme handler.
        // Otherwise covered stays empty and FillAround fills everything.
        if (!inner.SelectedOnly && !inner.ChildrenOnly && !OnPaintScheme)
            if (auto* scheme = dynamic_cast<TFlexCustomScheme*>(PaintTarget(*this, control))) {
                const TRect at = scheme->GetDocRect();
                covered = scheme->OpaqueBackgroundRect(at.Left, at.Top, inner);
                if (FDocClipping)
                    covered = IntersectRect(covered, page);
            }
        canvas.SetBrush({FColor, bsSolid, {}});
        FillAround(canvas, paintRect, covered);
    }
    // The grid is told whether the frame is visible before the scheme and its objects are painted.
    if (FGrid)
        FGrid->DocFrameVisible = DocFrameVisible();
    if (FDocClipping || inner.ClipToRect) {
        // Inside whatever clip the caller has set already.
        if (FDocClipping)
            canvas.IntersectClipRect(page);
        if (inner.ClipToRect)
            canvas.IntersectClipRect(paintRect);
    }
    if (!forExport && DocFrameVisible()) {
        if (FDocShadowColor != clNone) {
            canvas.SetBrush({FDocShadowColor, bsSolid, {}});
            // The shadow consists of two 5-pixel bands, one under the page and one to its right,
            // each starting 5 pixels from the page corner.
            canvas.FillRect(OffsetRect({5, h + 1, w + 6, h + 6}, -o.X, -o.Y));
            canvas.FillRect(OffsetRect({w + 1, 5, w + 6, h + 6}, -o.X, -o.Y));
        }
        if (FDocFrameColor != clNone) {
            TPen pen;
            pen.Color = FDocFrameColor;
            canvas.SetPen(pen);
            canvas.SetBrush({clWhite, bsClear, {}});
            // The frame is an outline one pixel outside the page, drawn with a clear brush so it
            // does not paint over the page.
            canvas.Rectangle(OffsetRect({-1, -1, w + 1, h + 1}, -o.X, -o.Y));
        }
    }
    {
        // The scheme paints inside its own saved canvas state, so its pen, brush and clip changes
        // do not reach the surround fill below.
        const int level = canvas.SaveState();
        TScopeGuard back([&] { canvas.RestoreState(level); });
        PaintScheme(canvas, control, inner);
    }
    // Four rectangles cover the paint rect outside the page: above, left, right and below it. Each
    // reaches one pixel past its right and bottom coordinates.
    if (!forExport && FDocSpaceFill) {
        TPen clear;
        clear.Style = psClear;
        canvas.SetPen(clear);
        canvas.SetBrush(FDocSpaceBrush);
        const TRect& r = paintRect;
        canvas.Rectangle(r.Left, r.Top, r.Right + 1, -o.Y + 1);
        canvas.Rectangle(r.Left, -o.Y, 1 - o.X, h - o.Y + 1);
        canvas.Rectangle(w - o.X, -o.Y, r.Right + 1, h - o.Y + 1);
        canvas.Rectangle(r.Left, h - o.Y, r.Right + 1, r.Bottom + 1);
    }
}

void TFlexPanel::PaintScheme(TCanvas& canvas, TFlexControl* control, const TPaintContext& context)
{
    // The handler runs before any object is painted.
    if (OnPaintScheme)
        OnPaintScheme(this, canvas, control, context);
    auto paintAt = [&](TFlexControl* c) {
        const TRect doc = c->GetDocRect();
        c->PaintAll(canvas, doc.Left, doc.Top, context);
    };
    auto paintChildrenInOrder = [&](TFlexCustomScheme* scheme, bool onlySelected) {
        const TRect at = scheme->GetDocRect();
        std::vector<TFlexControl*> children;
        // The paint index chooses, from the clip rect and the scheme's position, which children to
        // paint and in what order.
        FPaintIndex->ChildrenToPaint(scheme, at.Left, at.Top, context.ClipRect, children);
        for (TFlexControl* child : children)
            if (!onlySelected || IsSelected(child))
                paintAt(child);
    };
    // For a paint of the selection only, the scheme is the control itself, else its parent scheme,
    // else the active scheme.
    if (context.SelectedOnly) {
        auto* scheme = dynamic_cast<TFlexCustomScheme*>(control);
        if (!scheme && control)
            scheme = dynamic_cast<TFlexCustomScheme*>(control->GetParentScheme());
        if (!scheme)
            scheme = FActiveScheme;
        if (scheme)
            paintChildrenInOrder(scheme, true);
    } else {
        // Otherwise the paint target is painted whole, or only its children: through the index for
        // a scheme, and in child order for anything else.
        if (TFlexControl* target = PaintTarget(*this, control)) {
            if (!context.ChildrenOnly)
                paintAt(target);
            else if (auto* scheme = dynamic_cast<TFlexCustomScheme*>(target))
                paintChildrenInOrder(scheme, false);
            else
                for (TFlexControl* child : std::vector<TFlexControl*>(target->Children()))
                    paintAt(child);
        }
    }
    // Tool overlays are drawn on window paints only, never on exports.
    if (context.ForWindow())
        PaintToolOverlays(canvas);
    // This handler runs last, so it paints over objects and overlays.
    if (OnPaintOver)
        OnPaintOver(this, canvas, control, context);
}

void TFlexPanel::PaintTo(TCanvas& canvas)
{
    // The window's picture elsewhere: the scheme's background too, clipped to the client area.
    TPaintContext context = TPaintContext::Picture({0, 0, ClientWidth(), ClientHeight()}, FScale, FScrollOrigin);
    context.SchemeBackground = true;
    context.ClipToRect = true;
    PaintDocument(canvas, context);
}

const QImage& TFlexPanel::PaintWindow(const TRect& updateRect, double pixelRatio)
{
    // An empty update rect leaves the buffer untouched and returns it as it is.
    const int32_t w = std::max(0, updateRect.Width());
    const int32_t h = std::max(0, updateRect.Height());
    if (w == 0 || h == 0)
        return FBackBuffer;
    // A non-positive or non-finite ratio falls back to 1; any other ratio is limited to 1..8.
    const double ratio = pixelRatio > 0 && std::isfinite(pixelRatio) ? std::clamp(pixelRatio, 1.0, 8.0) : 1.0;
    // Example: a 100x40 update at ratio 1.5 needs a buffer of 150x60 device pixels.
    const int dw = int(std::ceil(w * ratio)), dh = int(std::ceil(h * ratio));
    // Grows, never shrinks; made again for another screen's pixel ratio.
    const bool sameRatio = FBackBuffer.devicePixelRatio() == ratio;
    // At the same ratio the new image is at least as large as the old one. A new ratio starts from
    // the needed size. Old pixels are not copied either way.
    if (!sameRatio || FBackBuffer.width() < dw || FBackBuffer.height() < dh) {
        const int keepW = sameRatio ? FBackBuffer.width() : 0, keepH = sameRatio ? FBackBuffer.height() : 0;
        QImage grown(std::max(keepW, dw), std::max(keepH, dh), QImage::Format_RGB32);
        // If the allocation fails, the previous buffer is returned and nothing is painted.
        if (grown.isNull())
            return FBackBuffer;
        grown.setDevicePixelRatio(ratio);
        FBackBuffer = std::move(grown);
    }
    // FInPaint lets DocFrameVisible check whether the page fills the window.
    TValueRestorer<bool> inPaint(FInPaint, true);
    TQtCanvas canvas(&FBackBuffer);
    // The buffer may be larger than the update, so painting is clipped to the update's size.
    const TRegion clip(TRect{0, 0, w, h});
    canvas.SelectClipRegion(&clip);
    // The origin is shifted by the update rect so that the buffer's (0,0) shows the update rect's
    // top-left corner.
    PaintDocument(canvas, TPaintContext::Window({0, 0, w, h}, FScale,
                              {FScrollOrigin.X + updateRect.Left, FScrollOrigin.Y + updateRect.Top}));
    canvas.Finish();
    return FBackBuffer;
}

void TFlexPanel::InvalidateDocRect(const TRect& rect)
{
    // Nothing is invalidated without a window, for an empty rect, or while destroying.
    if (!FHost || !FHost->HasWindow() || rect.IsEmpty() || FDestroying)
        return;
    FHost->InvalidateRect(DocToClientRect(rect));
}

// ---------------------------------------------------------------------------
// Panning with a frozen picture

void TFlexPanel::BeginFrozenPan()
{
    // The flag is set even when no picture is taken; PaintDocument then paints normally because
    // HasPanImage is checked as well.
    EndFrozenPan();
    FFrozenPanning = true;
    if (!FFrostPan || !FHost || !FHost->HasWindow())
        return;
    TRect area{0, 0, ClientWidth(), ClientHeight()};
    TPoint origin = FScrollOrigin;
    // In full-document mode the picture covers the whole scroll range, with its origin at minus
    // the extra space.
    if (FFrostPanFullDoc) {
        area = {0, 0, ApplyPanelScale(FDocWidth, FScale) + 2 * FExtraSpace[0],
            ApplyPanelScale(FDocHeight, FScale) + 2 * FExtraSpace[1]};
        origin = {-FExtraSpace[0], -FExtraSpace[1]};
    }
    // An empty area or one above MaxPanImagePixels gets no picture, and panning falls back to
    // normal painting.
    if (area.IsEmpty() || int64_t(area.Width()) * area.Height() > MaxPanImagePixels)
        return;
    QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return;
    {
        TValueRestorer<bool> inPaint(FInPaint, true);
        TQtCanvas canvas(&image);
        PaintDocument(canvas, TPaintContext::Window(area, FScale, origin));
    }
    FPanImage = std::move(image);
    FPanImageOrigin = origin;
}

void TFlexPanel::EndFrozenPan()
{
    const bool was = FFrozenPanning;
    FFrozenPanning = false;
    // The picture is dropped on every call. A repaint happens only if a frozen pan was actually
    // running.
    FPanImage = QImage();
    if (was)
        InvalidateAll();
}

void TFlexPanel::PaintPanImage(TCanvas& canvas, const TRect& paintRect)
{
    canvas.SetBrush({FColor, bsSolid, {}});
    canvas.FillRect(paintRect);
    // The picture's top-left is a scaled document pixel; where it lands now
    // follows from the current origin.
    const TPoint at{FPanImageOrigin.X - FScrollOrigin.X, FPanImageOrigin.Y - FScrollOrigin.Y};
    const TRect source{0, 0, FPanImage.width(), FPanImage.height()};
    canvas.AlphaBlend(OffsetRect(source, at.X, at.Y), FPanImage, source, 100);
}

} // namespace varnex
