/*
 * Paints three-dimensional control edges from one-pixel filled rectangles. DrawEdge peels rings
 * off a working copy of the rectangle, outer edge first, then inner; each Ring draws the sides
 * named in flags and shrinks the rectangle on them, and what is left is returned, filled with the
 * face colour under BF_MIDDLE. All painting goes through FillRect, which skips empty rectangles.
 */
#include "platform/frame_edges.h"

#include <QPainter>

namespace varnex {

void FillRect(QPainter& painter, const TRect& rect, TColor color)
{
    if (rect.IsEmpty())
        return;
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ColorToQColor(color));
}

void HorzLine(QPainter& painter, int32_t x1, int32_t x2, int32_t y, TColor color)
{
    // A rectangle one pixel high, half open: x2 itself is not painted.
    FillRect(painter, Rect(x1, y, x2, y + 1), color);
}

void VertLine(QPainter& painter, int32_t x, int32_t y1, int32_t y2, TColor color)
{
    FillRect(painter, Rect(x, y1, x + 1, y2), color);
}

namespace {

// One ring of one pixel: top-left colour on the left and top sides, bottom-right
// colour on the right and bottom sides; the rectangle shrinks on the drawn sides.
void Ring(QPainter& painter, TRect& r, uint32_t flags, TColor topLeft, TColor bottomRight)
{
    if (r.IsEmpty())
        return;
    // Bottom and right go first over their full length; top and left stop one pixel short of a
    // drawn right or bottom side. For 0,0,10,10 with BF_RECT the pixels (9,0) and (0,9) take the
    // bottom-right colour.
    if (flags & BF_BOTTOM)
        HorzLine(painter, r.Left, r.Right, r.Bottom - 1, bottomRight);
    if (flags & BF_RIGHT)
        VertLine(painter, r.Right - 1, r.Top, r.Bottom, bottomRight);
    if (flags & BF_TOP)
        HorzLine(painter, r.Left, (flags & BF_RIGHT) ? r.Right - 1 : r.Right, r.Top, topLeft);
    if (flags & BF_LEFT)
        VertLine(painter, r.Left, r.Top, (flags & BF_BOTTOM) ? r.Bottom - 1 : r.Bottom, topLeft);
    // Shrinking after drawing nests the next ring inside this one.
    if (flags & BF_LEFT)
        ++r.Left;
    if (flags & BF_TOP)
        ++r.Top;
    if (flags & BF_RIGHT)
        --r.Right;
    if (flags & BF_BOTTOM)
        --r.Bottom;
}

} // namespace

TRect DrawEdge(QPainter& painter, const TRect& rect, uint32_t edge, uint32_t flags)
{
    TRect r = rect;
    const bool flat = (flags & BF_FLAT) != 0;
    // With both raised and sunken bits set, raised wins; BF_FLAT ignores the kind.
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (flat)
            Ring(painter, r, flags, clBtnShadow, clBtnShadow);
        else if (edge & BDR_RAISEDOUTER)
            Ring(painter, r, flags, cl3DLight, cl3DDkShadow);
        else
            Ring(painter, r, flags, clBtnShadow, clBtnHighlight);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (flat)
            Ring(painter, r, flags, clBtnFace, clBtnFace);
        else if (edge & BDR_RAISEDINNER)
            Ring(painter, r, flags, clBtnHighlight, clBtnShadow);
        else
            Ring(painter, r, flags, cl3DDkShadow, cl3DLight);
    }
    // The fill covers only the rectangle left after the rings.
    if (flags & BF_MIDDLE)
        FillRect(painter, r, clBtnFace);
    return r;
}

} // namespace varnex
