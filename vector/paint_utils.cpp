/*
 * Painting helpers: clip regions, a region of a bitmap's non-transparent pixels placed on a
 * destination rectangle, stepped gradient fills, tiled, centred or stretched bitmap fills with an
 * optional cache of the grown tile, a one-time probe of dotted geometric pens, and an offscreen
 * ARGB buffer. The clip functions return the canvas's previous clip (nullopt when there was none)
 * so the caller can restore it. TAlphaBuffer is used as BeginPaint, drawing on its canvas, then
 * EndPaint, which blends the image into the parent buffer's canvas when that parent is painting
 * the same rect on the same target, and into the target otherwise. PaintGraphic fills the same
 * image outside that cycle, and StretchTo copies from it.
 */
#include "vector/paint_utils.h"

#include "platform/win_math.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace varnex {

// ---------------------------------------------------------------- clip regions

std::optional<TRegion> IntersectClipRegion(TCanvas& canvas, const TRegion& region)
{
    // The clip is read before it is narrowed so the caller can put it back; the new clip is the
    // current one intersected with region.
    std::optional<TRegion> previous = canvas.GetClipRegion();
    canvas.ExtSelectClipRegion(region, rcAnd);
    return previous;
}

std::optional<TRegion> SelectClipPathRegion(TCanvas& canvas)
{
    std::optional<TRegion> previous = canvas.GetClipRegion();
    if (canvas.HasPath()) {
        // With an existing clip the path narrows it (rcAnd); with none the path becomes the whole
        // clip (rcCopy).
        canvas.SelectClipPath(previous ? rcAnd : rcCopy);
    } else {
        // No closed path to use (none, or still open): nothing may be painted.
        if (canvas.PathOpen())
            canvas.AbortPath();
        const TRegion empty;
        canvas.SelectClipRegion(&empty);
    }
    return previous;
}

std::optional<TRegion> BitmapOpaqueRegion(
    const TBitmap& bitmap, int32_t width, int32_t height, TColor transparentColor, const TRect& destRect)
{
    // Only pixels within both the asked size and the bitmap are read: a width of 50 on a 40-pixel
    // bitmap reads 40 columns. A zero size gives nullopt, which IntersectBitmapMaskRegion turns
    // into an empty region.
    width = std::min(width, bitmap.Width());
    height = std::min(height, bitmap.Height());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const QImage& image = bitmap.Image();
    // Pixels are compared on RGB only, with the alpha byte masked off on both sides, so a
    // key-coloured pixel of any alpha counts as transparent.
    const QRgb key = ColorToQRgb(transparentColor) & 0xFFFFFF;
    // Positions in 64 bits: the destination may reach the ends of the 32-bit
    // range. Rectangles are kept within +-2^30, beyond any device.
    const int64_t destW = int64_t(destRect.Right) - destRect.Left, destH = int64_t(destRect.Bottom) - destRect.Top;
    // When scaled, source row y covers destination rows Round(y*sy) to Round((y+1)*sy). Example: 3
    // rows onto a height of 2 gives sy about 0.667; row 0 covers 0..1, row 1 covers 1..1 and is
    // skipped, and row 2 covers 1..2.
    const bool scaled = destW != width || destH != height;
    const double sx = double(destW) / width, sy = double(destH) / height;
    // Clamps to just under plus or minus 2^30, so a rectangle's width and height still fit an
    // int32.
    auto fit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };

    std::vector<QRect> rects;
    for (int32_t y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int64_t top = y, bottom = y + 1;
        if (scaled) {
            top = Round(y * sy);
            bottom = Round((y + 1) * sy);
            if (bottom <= top)
                continue; // the row vanishes at this size
        }
        const int32_t rowTop = fit(top + destRect.Top), rowBottom = fit(bottom + destRect.Top);
        if (rowBottom <= rowTop)
            continue;
        // Marks where this row's rectangles start, so a run merges only with the previous run of
        // its own row, never with the last rectangle of the row above.
        const size_t bandStart = rects.size();
        int32_t x = 0;
        while (x < width) {
            while (x < width && (line[x] & 0xFFFFFF) == key)
                ++x;
            int32_t start = x;
            while (x < width && (line[x] & 0xFFFFFF) != key)
                ++x;
            // x equals start only when the skip loop has reached the row's end, so this continue
            // ends the row.
            if (x <= start)
                continue;
            int64_t left = start, right = x;
            if (scaled) {
                left = Round(start * sx);
                right = Round(x * sx);
                if (right <= left)
                    continue;
            }
            const int32_t runLeft = fit(left + destRect.Left), runRight = fit(right + destRect.Left);
            if (runRight <= runLeft)
                continue;
            // Runs that meet after scaling become one rectangle.
            if (rects.size() > bandStart && rects.back().left() + rects.back().width() >= runLeft) {
                QRect& last = rects.back();
                // Widens the last rectangle to the farther of the two right edges, since scaled
                // runs may overlap.
                last.setWidth(std::max(last.left() + last.width(), runRight) - last.left());
                continue;
            }
            rects.push_back(QRect(runLeft, rowTop, runRight - runLeft, rowBottom - rowTop));
        }
    }
    if (rects.empty())
        return std::nullopt;
    // Rows from top to bottom and runs from left to right, apart: the banded
    // form the region takes directly.
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return TRegion(region);
}

void IntersectBitmapMaskRegion(const TBitmap& bitmap, const TRect& destRect, TRegion& region)
{
    std::optional<TRegion> opaque =
        BitmapOpaqueRegion(bitmap, bitmap.Width(), bitmap.Height(), bitmap.TransparentColor(), destRect);
    // With no opaque pixel, region becomes empty rather than staying unchanged.
    region = opaque ? region.Intersected(*opaque) : TRegion();
}

// ---------------------------------------------------------------- gradient

void FillGradient(
    TCanvas& canvas, const TRect& area, TGradientStyle style, TPenMode mode, TColor beginColor, TColor endColor)
{
    if (area.IsEmpty())
        return;
    // Beyond +-2^30 lies no device: a rectangle reaching further is brought in,
    // so that its width, height and the shapes' far edges fit an int.
    constexpr int32_t Limit = 0x3FFFFFFF;
    const TRect rect{std::clamp(area.Left, -Limit, Limit), std::clamp(area.Top, -Limit, Limit),
        std::clamp(area.Right, -Limit, Limit), std::clamp(area.Bottom, -Limit, Limit)};
    if (rect.IsEmpty())
        return;
    const int32_t w = rect.Width(), h = rect.Height(), m = std::max(w, h);
    TColor c1 = ColorToRGB(beginColor), c2 = ColorToRGB(endColor);
    // Shapes are drawn largest first with the first colour. For corner styles the swap makes the
    // smallest shape at the corner take beginColor. For the square and elliptic styles beginColor
    // stays at the outside.
    const bool corner = style == gsTopLeft || style == gsTopRight || style == gsBottomLeft || style == gsBottomRight;
    if (corner)
        std::swap(c1, c2);
    const int r1 = GetRValue(c1), g1 = GetGValue(c1), b1 = GetBValue(c1);
    const int dr = GetRValue(c2) - r1, dg = GetGValue(c2) - g1, db = GetBValue(c2) - b1;

    // One step per unit of the largest channel difference, capped by the pixels available; the
    // shrinking square and ellipse get half the larger side. Example: black to white, horizontal,
    // w = 100 gives 100 one-pixel bands instead of 255.
    int32_t n = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    switch (style) {
    case gsHorizontal: n = std::min(n, w); break;
    case gsVertical: n = std::min(n, h); break;
    case gsSquare:
    case gsElliptic: n = std::min(n, m / 2); break;
    default: n = std::min(n, m); break;
    }
    // At least one step, also where the limit is 0 (a one-pixel area).
    n = std::max(n, 1);

    // Pen and brush changes are undone at RestoreState, so the caller's canvas settings survive
    // the fill.
    canvas.SaveState();
    canvas.Pen().Style = psClear;
    canvas.Pen().Mode = mode;
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Bitmap = TBitmap();
    for (int32_t i = 0; i < n; ++i) {
        int r = r1, g = g1, b = b1;
        if (n > 1) {
            // Linear steps with truncating division: step 0 is exactly c1 and step n-1 exactly c2.
            // Example: dr = 255, n = 100, i = 50 gives 50*255/99 = 128.
            r += i * dr / (n - 1);
            g += i * dg / (n - 1);
            b += i * db / (n - 1);
        }
        canvas.Brush().Color = RGB(uint8_t(r), uint8_t(g), uint8_t(b));
        // Without a pen a figure fills one pixel less to the right and bottom:
        // each shape below is given one more to cover its area exactly.
        switch (style) {
        case gsHorizontal: {
            // Consecutive bands share their edge value MulDiv(i+1, w, n), so together they cover w
            // with no gap.
            int32_t x1 = rect.Left + MulDiv(i, w, n), x2 = rect.Left + MulDiv(i + 1, w, n);
            canvas.Rectangle(x1, rect.Top, x2 + 1, rect.Bottom + 1);
            break;
        }
        case gsVertical: {
            int32_t y1 = rect.Top + MulDiv(i, h, n), y2 = rect.Top + MulDiv(i + 1, h, n);
            canvas.Rectangle(rect.Left, y1, rect.Right + 1, y2 + 1);
            break;
        }
        case gsSquare: {
            // The square shrinks from the full size at i = 0 down to 1/n of it, centred; each
            // smaller square paints over the middle of the one before.
            int32_t sw = MulDiv(n - i, w, n), sh = MulDiv(n - i, h, n);
            int32_t left = rect.Left + (w - sw) / 2, top = rect.Top + (h - sh) / 2;
            canvas.Rectangle(left, top, left + sw + 1, top + sh + 1);
            break;
        }
        case gsElliptic: {
            int32_t rx = int32_t(Round(MulDiv(n - i, w, n) / 1.4));
            int32_t ry = int32_t(Round(MulDiv(n - i, h, n) / 1.4));
            int32_t cx = rect.Left + w / 2, cy = rect.Top + h / 2;
            canvas.Ellipse(cx - rx, cy - ry, cx + rx + 1, cy + ry + 1);
            break;
        }
        case gsTopLeft:
        case gsTopRight:
        case gsBottomLeft:
        case gsBottomRight: {
            int32_t sw = MulDiv(n - i, w, n), sh = MulDiv(n - i, h, n);
            // The named corner stays fixed while the rectangle shrinks toward it.
            int32_t left = (style == gsTopLeft || style == gsBottomLeft) ? rect.Left : rect.Right - sw;
            int32_t top = (style == gsTopLeft || style == gsTopRight) ? rect.Top : rect.Bottom - sh;
            canvas.Rectangle(left, top, left + sw + 1, top + sh + 1);
            break;
        }
        }
    }
    canvas.RestoreState();
}

// ---------------------------------------------------------------- bitmap fill

namespace {

// The image repeated twice side by side (or one above the other), cut at limit.
QImage Doubled(const QImage& image, bool horizontally, int limit)
{
    const int w = image.width(), h = image.height();
    const int outW = horizontally ? std::min(w * 2, limit) : w;
    const int outH = horizontally ? h : std::min(h * 2, limit);
    QImage out(outW, outH, QImage::Format_RGB32);
    // Source rows wrap with y % h, and the second copy takes outW - w pixels from the row's start;
    // that count is never more than w. Both copies assume 4 bytes a pixel, as the RGB32 tile has.
    const size_t rowBytes = size_t(w) * 4;
    for (int y = 0; y < outH; ++y) {
        const uchar* src = image.constScanLine(y % h);
        uchar* dst = out.scanLine(y);
        std::memcpy(dst, src, rowBytes);
        if (horizontally && outW > w)
            std::memcpy(dst + rowBytes, src, size_t(outW - w) * 4);
    }
    return out;
}

void DrawBitmapPart(
    TCanvas& canvas, const TRect& dest, const TBitmap& bitmap, const TRect& source, bool masked, TColor maskColor)
{
    if (masked)
        canvas.DrawMasked(dest, bitmap, source, maskColor);
    else
        canvas.DrawMasked(dest, bitmap, source, clNone);
}

} // namespace

void PaintBitmapFill(TCanvas& canvas, const TRect& fillRect, const TRect& clipRect, bool masked, int32_t scale,
    TBitmapFillCache* cache, TBitmapDisplay display, const TBitmap& bitmap)
{
    TRect area = IntersectRect(fillRect, clipRect);
    // Nothing is built for pixels the surface does not have (a caller may pass
    // the fill rectangle itself as the clip; the tile image would be as large).
    const TRect device = canvas.DeviceBounds();
    if (!device.IsEmpty())
        area = IntersectRect(area, device);
    if (area.IsEmpty() || bitmap.Empty())
        return;
    const TColor maskColor = bitmap.TransparentColor();
    const int32_t bw = bitmap.Width(), bh = bitmap.Height();

    switch (display) {
    case bdTile: {
        // Tiles anchored at fillRect's top-left corner.
        const int32_t ox = int32_t((int64_t(area.Left) - fillRect.Left) % bw);
        const int32_t oy = int32_t((int64_t(area.Top) - fillRect.Top) % bh);
        // The tile must reach ox plus the area's size, so that the source rectangle passed below
        // lies inside it.
        const int32_t needW = ox + area.Width(), needH = oy + area.Height();
        const qint64 key = bitmap.Image().cacheKey();
        QImage tile;
        // A cached tile is reused when it comes from the same image (same cacheKey) and is at
        // least as large as needed, since only the needed part is drawn. Any new tile replaces the
        // cache.
        if (cache && cache->SourceKey == key && !cache->Tile.isNull() && cache->Tile.width() >= needW &&
            cache->Tile.height() >= needH) {
            tile = cache->Tile;
        } else {
            tile = bitmap.Image().convertToFormat(QImage::Format_RGB32);
            // Each pass at most doubles the tile and is cut at the need. Example: 30 wide needing
            // 100 gives 60, then 100.
            while (tile.width() < needW)
                tile = Doubled(tile, true, needW);
            while (tile.height() < needH)
                tile = Doubled(tile, false, needH);
            if (cache) {
                cache->Tile = tile;
                cache->SourceKey = key;
            }
        }
        TBitmap tiles(tile);
        DrawBitmapPart(canvas, area, tiles, {ox, oy, ox + area.Width(), oy + area.Height()}, masked, maskColor);
        break;
    }
    case bdCenter:
    case bdStretch: {
        TRect dest = fillRect;
        if (display == bdCenter) {
            // bdCenter draws at the bitmap's size times scale per cent, centred on fillRect: a
            // 40-pixel bitmap at 150 is 60 wide and starts 20 in from a 100-wide fillRect.
            // bdStretch keeps dest as fillRect, and both cases are clipped to area.
            const int32_t w = MulDiv(bw, scale, 100), h = MulDiv(bh, scale, 100);
            if (w <= 0 || h <= 0)
                return;
            // In 64 bits: the fill rectangle and the scaled bitmap may reach the
            // ends of the 32-bit range; the drawing is clipped to the area anyway.
            auto fit = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
            const int64_t left = fillRect.Left + (int64_t(fillRect.Right) - fillRect.Left - w) / 2;
            const int64_t top = fillRect.Top + (int64_t(fillRect.Bottom) - fillRect.Top - h) / 2;
            dest = {fit(left), fit(top), fit(left + w), fit(top + h)};
        }
        canvas.SaveState();
        canvas.IntersectClipRect(area);
        DrawBitmapPart(canvas, dest, bitmap, bitmap.BoundsRect(), masked, maskColor);
        canvas.RestoreState();
        break;
    }
    }
}

// ---------------------------------------------------------------- pen probe

bool CheckGeometricPenStyles()
{
    // The static local is computed once for the run. A 3-pixel dotted line with square caps is
    // drawn across a white 10-by-1 strip; the result is true only if the row is not uniform, that
    // is, if the dots left gaps.
    static const bool supported = [] {
        QImage probe(10, 1, QImage::Format_RGB32);
        probe.fill(0xFFFFFFFFu);
        {
            // The inner braces end the canvas before the pixels are read.
            TQtCanvas canvas(&probe);
            canvas.Pen().Width = 3;
            canvas.Pen().Geometric = true;
            canvas.Pen().Style = psDot;
            canvas.Pen().EndCap = pecSquare;
            canvas.Pen().Join = pjBevel;
            canvas.Pen().Color = clBlack;
            canvas.MoveTo(-1, 0);
            canvas.LineTo(11, 0);
        }
        const QRgb first = probe.pixel(0, 0);
        for (int x = 1; x < probe.width(); ++x)
            if (probe.pixel(x, 0) != first)
                return true;
        return false;
    }();
    return supported;
}

// ---------------------------------------------------------------- alpha buffer

TAlphaBuffer::TAlphaBuffer(TAlphaBuffer* parent) : FParent(parent) {}

TAlphaBuffer::~TAlphaBuffer()
{
    // A buffer destroyed in the middle of a paint still finishes its canvas.
    if (FCanvas)
        FCanvas->Finish();
}

void TAlphaBuffer::AllocBuffer(int32_t width, int32_t height, QRgb fill, bool force)
{
    // Sizes below 1 become 1. The image is replaced only when forced, missing or too small; a
    // larger one is kept, FWidth and FHeight record the part in use, and fill clears the whole
    // image.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (force || FImage.isNull() || width > FImage.width() || height > FImage.height())
        FImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    FWidth = width;
    FHeight = height;
    FImage.fill(fill);
}

bool TAlphaBuffer::BeginPaint(TCanvas* target, const TRect& rect)
{
    if (FPainting || !target || rect.IsEmpty())
        return false;
    // The canvas holds a pointer to FImage, so it is released before AllocBuffer may replace the
    // image.
    FCanvas.reset();
    AllocBuffer(rect.Width(), rect.Height(), 0, false);
    FCanvas = std::make_unique<TQtCanvas>(&FImage);
    // Drawing in the target's coordinates lands at the buffer's (0, 0).
    FCanvas->SetWindowOrigin(rect.TopLeft());
    FTarget = target;
    FRect = rect;
    FPainting = true;
    // The image now holds a paint in progress, not a graphic, so StretchTo refuses it until
    // PaintGraphic runs.
    FValid = false;
    return true;
}

void TAlphaBuffer::EndPaint(int transparency)
{
    if (!FPainting)
        return;
    FCanvas->Finish();
    // A transparency outside 0 to 99 blends nothing; 0 blends at full opacity.
    if (transparency >= 0 && transparency < 100) {
        const TRect source{0, 0, FRect.Width(), FRect.Height()};
        const int opacity = 100 - transparency;
        // A nested buffer with the same target and rect blends into its parent's image, so the
        // result reaches the target once, at the parent's EndPaint.
        if (FParent && FParent->FPainting && FParent->FTarget == FTarget && FParent->FRect == FRect && FParent->FCanvas)
            FParent->FCanvas->AlphaBlend(FRect, FImage, source, opacity);
        else
            FTarget->AlphaBlend(FRect, FImage, source, opacity);
    }
    FCanvas.reset();
    FTarget = nullptr;
    FPainting = false;
}

void TAlphaBuffer::PaintGraphic(int32_t width, int32_t height, const std::function<void(TCanvas&)>& paint)
{
    if (FPainting)
        return;
    // A non-positive size drops the image and leaves the buffer invalid.
    if (width <= 0 || height <= 0) {
        FImage = QImage();
        FWidth = FHeight = 0;
        FValid = false;
        return;
    }
    AllocBuffer(width, height, 0, false);
    {
        // The canvas's scope ends before FValid is set, so the painting is finished first.
        TQtCanvas canvas(&FImage);
        if (paint)
            paint(canvas);
    }
    FValid = true;
}

void TAlphaBuffer::PaintGraphic(const TBitmap* graphic)
{
    if (!graphic || graphic->Empty()) {
        PaintGraphic(0, 0, {});
        return;
    }
    PaintGraphic(graphic->Width(), graphic->Height(), [graphic](TCanvas& canvas) { canvas.Draw(0, 0, *graphic); });
}

bool TAlphaBuffer::StretchTo(TAlphaBuffer& target, const TRect& destRect, const TRect& sourceRect) const
{
    // The source must lie within the used part of the image. A destination entirely outside the
    // target returns true, since there is simply nothing to copy.
    if (!FValid || sourceRect.IsEmpty() || destRect.IsEmpty() || sourceRect.Left < 0 || sourceRect.Top < 0 ||
        sourceRect.Right > FWidth || sourceRect.Bottom > FHeight || target.FImage.isNull())
        return false;
    const TRect area = IntersectRect(destRect, {0, 0, target.FWidth, target.FHeight});
    if (area.IsEmpty())
        return true;
    const int64_t sw = sourceRect.Width(), sh = sourceRect.Height();
    const int64_t dw = int64_t(destRect.Right) - destRect.Left, dh = int64_t(destRect.Bottom) - destRect.Top;
    std::vector<int32_t> columns(size_t(area.Width()));
    for (int32_t x = area.Left; x < area.Right; ++x) {
        // Nearest-pixel scaling, with each column's source computed once. Example: sw = 10 and dw
        // = 20 map destination offset 7 to source column 3; the clamp keeps every index inside the
        // image.
        int64_t sx = sourceRect.Left + (int64_t(x) - destRect.Left) * sw / dw;
        columns[size_t(x - area.Left)] = int32_t(std::clamp<int64_t>(sx, 0, FWidth - 1));
    }
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
        int64_t sy = sourceRect.Top + (int64_t(y) - destRect.Top) * sh / dh;
        sy = std::clamp<int64_t>(sy, 0, FHeight - 1);
        const QRgb* src = reinterpret_cast<const QRgb*>(FImage.constScanLine(int(sy)));
        QRgb* dst = reinterpret_cast<QRgb*>(target.FImage.scanLine(y));
        for (int32_t x = area.Left; x < area.Right; ++x)
            dst[x] = src[columns[size_t(x - area.Left)]];
    }
    return true;
}

} // namespace varnex
