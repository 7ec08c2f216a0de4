#pragma once

// Painting helpers of the document core: clip regions, bitmap masks, gradient
// and bitmap fills, the geometric pen probe and the off-screen alpha buffer
// used for transparency and fast picture drawing.

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/qt_canvas.h"
#include "platform/region.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>

namespace varnex {

// ---------------------------------------------------------------- clip regions

// Intersects the canvas's clip with the region (selects the region when there
// was no clip). Returns the previous clip, or nothing when there was none; the
// caller restores it with SelectClipRegion.
std::optional<TRegion> IntersectClipRegion(TCanvas& canvas, const TRegion& region);

// The canvas's closed path becomes the clip, intersected with the clip there
// was (an empty clip when there is no usable path). Returns the previous clip
// or nothing, as IntersectClipRegion.
std::optional<TRegion> SelectClipPathRegion(TCanvas& canvas);

// The pixels of the bitmap's top-left width x height part that differ from
// the transparent colour, built row by row from runs. When the part's size
// differs from destRect's, each rectangle of the region is scaled by the size
// ratios (rounded); then the region is moved to destRect's origin. Nothing when
// every pixel is transparent.
std::optional<TRegion> BitmapOpaqueRegion(
    const TBitmap& bitmap, int32_t width, int32_t height, TColor transparentColor, const TRect& destRect);

// Intersects the region with the opaque region of the bitmap drawn into
// destRect (its transparent colour left out).
void IntersectBitmapMaskRegion(const TBitmap& bitmap, const TRect& destRect, TRegion& region);

// ---------------------------------------------------------------- fills

enum TGradientStyle : uint8_t {
    gsHorizontal,
    gsVertical,
    gsSquare,
    gsElliptic,
    gsTopLeft,
    gsTopRight,
    gsBottomLeft,
    gsBottomRight
};

enum TBitmapDisplay : uint8_t { bdCenter, bdTile, bdStretch };

// Fills the rectangle with a gradient from beginColor to endColor in steps of
// one colour each (at most one step per distinct colour), drawn with the pen
// mode. The elliptic style paints beyond the rectangle: callers clip.
void FillGradient(
    TCanvas& canvas, const TRect& rect, TGradientStyle style, TPenMode mode, TColor beginColor, TColor endColor);

// A tile image kept between fills of the same bitmap (a brush's bitmap cache).
struct TBitmapFillCache {
    QImage Tile;
    qint64 SourceKey = 0; // the bitmap pixels the tile was made from
    void Clear()
    {
        Tile = QImage();
        SourceKey = 0;
    }
    bool Empty() const { return Tile.isNull(); }
};

// Fills fillRect, within clipRect, with the bitmap: tiled from fillRect's
// top-left corner, centred at Scale per cent of its size, or stretched over
// fillRect. A masked bitmap leaves out its transparent colour. With a cache
// the tile image is kept and reused while it is large enough.
void PaintBitmapFill(TCanvas& canvas, const TRect& fillRect, const TRect& clipRect, bool masked, int32_t scale,
    TBitmapFillCache* cache, TBitmapDisplay display, const TBitmap& bitmap);

// ---------------------------------------------------------------- pens

// Whether dotted geometric pens are drawn as such: probed once per run with a
// three pixel wide dotted line across a 10 x 1 bitmap.
bool CheckGeometricPenStyles();

// ---------------------------------------------------------------- alpha buffer

// An off-screen 32-bit picture with alpha. Between BeginPaint and EndPaint the
// caller draws on Canvas() in the coordinates of the target; EndPaint lays the
// result over the target (or over the parent buffer when that one paints the
// same target and rectangle) with a transparency in per cent. It also keeps a
// rendered graphic (PaintGraphic) to be stretched into other buffers.
class TAlphaBuffer {
public:
    explicit TAlphaBuffer(TAlphaBuffer* parent = nullptr);
    TAlphaBuffer(const TAlphaBuffer&) = delete;
    TAlphaBuffer& operator=(const TAlphaBuffer&) = delete;
    virtual ~TAlphaBuffer();

    // Starts painting for the rectangle of the target: false when already
    // painting, without a target or with an empty rectangle.
    virtual bool BeginPaint(TCanvas* target, const TRect& rect);
    // Lays the painting over the destination at (100 - transparency) per cent
    // opacity; nothing is laid for a transparency below 0 or from 100 up.
    virtual void EndPaint(int transparency);

    // Renders a graphic of the given size at (0, 0) into the buffer and marks it
    // valid; a size of zero frees the buffer.
    void PaintGraphic(int32_t width, int32_t height, const std::function<void(TCanvas&)>& paint);
    void PaintGraphic(const TBitmap* graphic);
    // Copies the source part of this valid buffer into destRect of the target
    // buffer, pixel for pixel at the proportional position (no blending).
    // False when this buffer is not valid or sourceRect is not inside it.
    bool StretchTo(TAlphaBuffer& target, const TRect& destRect, const TRect& sourceRect) const;

    // Sizes the pixel store (made anew when it grows, or when forced) and sets
    // every pixel to fill (premultiplied ARGB).
    void AllocBuffer(int32_t width, int32_t height, QRgb fill, bool force);

    TCanvas* Canvas() const { return FCanvas.get(); }
    bool Painting() const { return FPainting; }
    bool Valid() const { return FValid; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    TAlphaBuffer* Parent() const { return FParent; }
    // The pixels (premultiplied ARGB); only the top-left Width() x Height() part is in use.
    const QImage& Image() const { return FImage; }
    QImage& Image() { return FImage; }

private:
    TAlphaBuffer* FParent;
    QImage FImage;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::unique_ptr<TQtCanvas> FCanvas;
    TCanvas* FTarget = nullptr;
    TRect FRect;
    bool FPainting = false;
    bool FValid = false;
};

} // namespace varnex
