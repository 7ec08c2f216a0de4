/*
 * Builds the grid's small bitmaps and draws its 3D frames and editor button faces. Private helpers
 * write single pixels into QImage objects and clip each write to the image. The check-box,
 * radio-button and sort-arrow builders are cached in function-local statics, so each image is
 * built on the first call and the same reference is returned after that. The painter-based
 * routines draw through DrawEdge, HorzLine and FillRect. PaintFrame3D returns the area left inside
 * the frame through its rect argument.
 */
#include "controls/grid_draw.h"

#include "platform/colors.h"
#include "platform/frame_edges.h"

#include <QPainter>

namespace varnex {

namespace {

QRgb Rgb(TColor color) { return ColorToQRgb(color); }

void SetPixel(QImage& image, int x, int y, TColor color)
{
    // Out-of-range writes are dropped, so callers may draw partly or wholly outside the image.
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixel(x, y, Rgb(color));
}

void Fill(QImage& image, int left, int top, int right, int bottom, TColor color)
{
    // Ranges are half-open, so right and bottom are not filled, and an empty or inverted range
    // draws nothing.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            SetPixel(image, x, y, color);
}

// A ring of one pixel on [left, right) x [top, bottom).
void Ring(QImage& image, int left, int top, int right, int bottom, TColor topLeft, TColor bottomRight)
{
    // The loops leave corner (left, bottom - 1) in topLeft. The two writes at the end give both
    // off-diagonal corners the bottomRight colour.
    for (int x = left; x < right; ++x) {
        SetPixel(image, x, top, topLeft);
        SetPixel(image, x, bottom - 1, bottomRight);
    }
    for (int y = top; y < bottom; ++y) {
        SetPixel(image, left, y, topLeft);
        SetPixel(image, right - 1, y, bottomRight);
    }
    SetPixel(image, right - 1, top, bottomRight);
    SetPixel(image, left, bottom - 1, bottomRight);
}

// The classic check mark, 7 x 7, with its top left at (x, y).
void CheckMark(QImage& image, int x, int y, TColor color)
{
    // Each column is three pixels tall and starts at this row, so the mark covers rows 0 to 6 and
    // is lowest at column 2 (rows 4 to 6).
    static const int tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k)
            SetPixel(image, x + i, y + tops[i] + k, color);
}

QImage MakeCheckStrip(bool radio)
{
    QImage image(192, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int style = 0; style < 3; ++style) {
        for (int state = 0; state < 4; ++state) {
            // Each image is 16 pixels wide, with four per style. For example, style 1, state 2
            // starts at x0 = 64 + 32 = 96.
            const int x0 = 64 * style + 16 * state;
            const TColor face = (state == 3) ? clBtnFace : clWindow;
            const TColor mark = (state == 2 || state == 3) ? clBtnShadow : clWindowText;
            if (!radio) {
                // inner is the first offset inside the rings. One ring covers offsets 1 to 13 and
                // leaves 2 to 12 for the face; two rings leave 3 to 11. Fill's exclusive end of 15
                // - inner matches both cases.
                int inner = 0;
                if (style == 0) {
                    Ring(image, x0 + 1, 1, x0 + 14, 14, clBtnShadow, clBtnShadow);
                    inner = 2;
                } else {
                    Ring(image, x0 + 1, 1, x0 + 14, 14, clBtnShadow, clBtnHighlight);
                    Ring(image, x0 + 2, 2, x0 + 13, 13, cl3DDkShadow, style == 2 ? cl3DLight : clBtnFace);
                    inner = 3;
                }
                Fill(image, x0 + inner, inner, x0 + 15 - inner, 15 - inner, face);
                if (state == 1 || state == 2)
                    CheckMark(image, x0 + 4, 4, mark);
            } else {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing, true);
                // The half-pixel offsets put the one-pixel antialiased pen on whole pixels. The
                // circle's centre, 7.5, is also the centre of the 4 x 4 dot below.
                const QRectF outer(x0 + 1.5, 1.5, 12, 12);
                p.setBrush(ColorToQColor(face));
                p.setPen(QPen(ColorToQColor(style == 0 ? clBtnShadow : clBtnShadow), 1));
                p.drawEllipse(outer);
                if (style != 0) {
                    p.setBrush(Qt::NoBrush);
                    p.setPen(QPen(ColorToQColor(cl3DDkShadow), 1));
                    // Angles are in sixteenths of a degree. The arc runs from 45 to 225 degrees,
                    // one pixel inside the outline.
                    p.drawArc(outer.adjusted(1, 1, -1, -1), 45 * 16, 180 * 16);
                }
                if (state == 1 || state == 2) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(ColorToQColor(mark));
                    p.drawEllipse(QRectF(x0 + 5.5, 5.5, 4, 4));
                }
            }
        }
    }
    return image;
}

QImage MakeSortImage(bool ascending)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Rows of 1, 3, 5 and 7 pixels, the point up for ascending.
    for (int row = 0; row < 4; ++row) {
        // Ascending puts the one-pixel row at y = 2 and the seven-pixel row at y = 5; descending
        // swaps them.
        const int y = ascending ? 2 + row : 5 - row;
        for (int x = 3 - row; x <= 3 + row; ++x)
            SetPixel(image, x, y, clBtnShadow);
    }
    return image;
}

void ButtonFace(QPainter& painter, const TRect& rect, bool pressed)
{
    DrawEdge(painter, rect, EDGE_RAISED, BF_RECT | BF_MIDDLE | (pressed ? BF_FLAT : 0u));
}

} // namespace

const QImage& GetCheckerBitmap()
{
    static const QImage checker = [] {
        QImage image(8, 8, QImage::Format_Mono);
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, (x % 2) == (y % 2) ? 0 : 1);
        return image;
    }();
    return checker;
}

void FillDitherRect(QPainter& painter, const TRect& rect, uint32_t fieldRgb)
{
    if (rect.IsEmpty())
        return;
    // Black checker pixels leave the field, white ones invert it.
    QImage tile(2, 2, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    // Each channel is 255 minus the field's, so a field of (200, 100, 0) gives (55, 155, 255).
    const QRgb inverted = qRgb(255 - qRed(fieldRgb), 255 - qGreen(fieldRgb), 255 - qBlue(fieldRgb));
    // Only the two cells where x + y is odd are coloured. The other two stay transparent, so the
    // field shows through.
    tile.setPixel(1, 0, inverted);
    tile.setPixel(0, 1, inverted);
    QBrush brush(tile);
    painter.save();
    // Pinning the brush origin keeps the pattern in the same phase wherever rect lies. save and
    // restore give the caller back its own origin.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), brush);
    painter.restore();
}

void PaintFrame3D(QPainter& painter, TRect& rect, bool flat, uint32_t sides)
{
    if (flat) {
        rect = DrawEdge(painter, rect, BDR_SUNKENOUTER, sides | BF_FLAT);
        return;
    }
    // Four passes, each followed by shrinking r by one pixel on the sides it drew. With all sides
    // set, (0, 0, 20, 10) comes back as (2, 2, 18, 8).
    TRect r = rect;
    DrawEdge(painter, r, BDR_RAISEDOUTER, sides & (BF_RIGHT | BF_BOTTOM));
    if (sides & BF_RIGHT)
        --r.Right;
    if (sides & BF_BOTTOM)
        --r.Bottom;
    DrawEdge(painter, r, BDR_RAISEDINNER, sides & (BF_LEFT | BF_TOP));
    if (sides & BF_LEFT)
        ++r.Left;
    if (sides & BF_TOP)
        ++r.Top;
    DrawEdge(painter, r, BDR_RAISEDINNER, sides & (BF_RIGHT | BF_BOTTOM));
    if (sides & BF_RIGHT)
        --r.Right;
    if (sides & BF_BOTTOM)
        --r.Bottom;
    DrawEdge(painter, r, BDR_RAISEDOUTER, sides & (BF_LEFT | BF_TOP));
    if (sides & BF_LEFT)
        ++r.Left;
    if (sides & BF_TOP)
        ++r.Top;
    rect = r;
}

void PaintDropDownArrow(QPainter& painter, const TRect& rect, bool pressed)
{
    ButtonFace(painter, rect, pressed);
    const int shift = pressed ? 1 : 0;
    // The top row starts at cx - 3, and each row below it is one pixel shorter at each end.
    // Unpressed, with Left 0, width 17 and height 16, this gives cx = 8 and a first row at y = 6.
    const int cx = rect.Left + rect.Width() / 2 + shift;
    const int top = rect.Top + (rect.Height() - 4) / 2 + shift;
    for (int row = 0; row < 4; ++row)
        HorzLine(painter, cx - 3 + row, cx + 4 - row, top + row, clBlack);
}

void PaintEllipsisButton(QPainter& painter, const TRect& rect, bool pressed)
{
    ButtonFace(painter, rect, pressed);
    const int shift = pressed ? 1 : 0;
    // cx is one pixel left of the centre, so the middle 2 x 2 dot straddles it. The outer dots sit
    // three pixels away, which leaves one-pixel gaps.
    const int cx = rect.Left + rect.Width() / 2 - 1 + shift;
    const int cy = rect.Top + rect.Height() / 2 - 1 + shift;
    for (int dx : {-3, 0, 3})
        FillRect(painter, Bounds(cx + dx, cy, 2, 2), clBlack);
}

const QImage& GridCheckBoxStrip()
{
    static const QImage strip = MakeCheckStrip(false);
    return strip;
}

const QImage& GridRadioButtonStrip()
{
    static const QImage strip = MakeCheckStrip(true);
    return strip;
}

const QImage& GridSortAscendingImage()
{
    static const QImage image = MakeSortImage(true);
    return image;
}

const QImage& GridSortDescendingImage()
{
    static const QImage image = MakeSortImage(false);
    return image;
}

} // namespace varnex
