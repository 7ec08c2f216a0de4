#pragma once

#include "platform/colors.h"
#include "platform/geometry.h"
#include "platform/graphic.h"

#include <QImage>

namespace varnex {

// A device-independent picture of pixels over a QImage (32-bit RGB), with the
// transparent-colour setting that masked drawing uses. A transparent bitmap is
// drawn without the pixels equal to its transparent colour.
//
// As a graphic it reads every BMP file (1, 4, 8, 16, 24 and 32 bits, RLE,
// bottom-up and top-down) and writes back in the pixel format and palette it
// was read with while every pixel still has its palette entry, else 24 bits.
class TBitmap : public TGraphic {
    VARNEX_CLASS(TBitmap, TGraphic)
public:
    TBitmap() = default;
    TBitmap(int32_t width, int32_t height) { SetSize(width, height); }
    explicit TBitmap(const QImage& image) { Assign(image); }

    int32_t Width() const override { return FImage.width(); }
    int32_t Height() const override { return FImage.height(); }
    bool Empty() const override { return FImage.isNull() || FImage.width() <= 0 || FImage.height() <= 0; }
    TRect BoundsRect() const { return {0, 0, Width(), Height()}; }
    // An empty bitmap with the initial settings (shared, never changed).
    static const TBitmap& Blank()
    {
        static const TBitmap blank;
        return blank;
    }

    // Resizes the picture; new pixels are white, kept pixels stay.
    void SetSize(int32_t width, int32_t height);
    // Takes a copy of the image (converted to 32-bit RGB).
    void Assign(const QImage& image);
    void Clear() override;

    // The colour left out when drawing transparently. clDefault (the initial
    // value) means the colour of the bottom-left pixel.
    TColor TransparentColor() const override;
    void SetTransparentColor(TColor value);
    // clDefault while the colour follows the bottom-left pixel.
    TColor RawTransparentColor() const { return FTransparentColor; }

    TColor GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, TColor color);
    void Fill(TColor color);

    // The pixels, for painting through a canvas or for copying.
    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }

    // ---- as a graphic
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    // Stretched into the rectangle, transparently when Transparent().
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // A BMP file; EReadError when it is not one we can read.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Bits per pixel of the file the bitmap was read from (0: none read, or
    // changed since), and its palette; SaveToStream keeps them while they fit.
    int BitsPerPixel() const { return FBitsPerPixel; }
    const QList<QRgb>& Palette() const { return FPalette; }

private:
    QImage FImage;
    TColor FTransparentColor = clDefault;
    int FBitsPerPixel = 0;
    QList<QRgb> FPalette;
};

} // namespace varnex
