#pragma once

#include "platform/colors.h"
#include "platform/geometry.h"

#include <QImage>

namespace varnex {

// A device-independent picture of pixels over a QImage (32-bit RGB), with the
// transparent-colour setting that masked drawing uses. A transparent bitmap is
// drawn without the pixels equal to its transparent colour.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int32_t width, int32_t height) { SetSize(width, height); }
    explicit TBitmap(const QImage& image) { Assign(image); }

    int32_t Width() const { return FImage.width(); }
    int32_t Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull() || FImage.width() <= 0 || FImage.height() <= 0; }
    TRect BoundsRect() const { return {0, 0, Width(), Height()}; }

    // Resizes the picture; new pixels are white, kept pixels stay.
    void SetSize(int32_t width, int32_t height);
    // Takes a copy of the image (converted to 32-bit RGB).
    void Assign(const QImage& image);
    void Clear() { FImage = QImage(); }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; }
    // The colour left out when drawing transparently. clDefault (the initial
    // value) means the colour of the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value) { FTransparentColor = value; }
    // clDefault while the colour follows the bottom-left pixel.
    TColor RawTransparentColor() const { return FTransparentColor; }

    TColor GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, TColor color);
    void Fill(TColor color);

    // The pixels, for painting through a canvas or for copying.
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
    bool FTransparent = false;
    TColor FTransparentColor = clDefault;
};

} // namespace varnex
