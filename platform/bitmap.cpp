/*
 * Keeps the pixels in a QImage of 32-bit RGB, which SetSize creates and Assign converts to, so
 * every pixel can be read and written as one QRgb through a scan line. Each method that changes
 * pixels or settings calls Changed(). A size at or below zero, a failed allocation or a null image
 * leaves a null image, which Empty() reports. Pixel reads outside the picture give clNone, and
 * writes outside it are ignored.
 */
#include "platform/bitmap.h"

namespace varnex {

void TBitmap::SetSize(int32_t width, int32_t height)
{
    // The same size returns at once, without Changed().
    if (width == Width() && height == Height())
        return;
    if (width <= 0 || height <= 0) {
        FImage = QImage();
        Changed();
        return;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        // More pixels than can be had: the bitmap becomes empty.
        FImage = QImage();
        Changed();
        return;
    }
    // New area is white; the overlap copied below overwrites the rest.
    image.fill(0xFFFFFFFFu);
    if (!FImage.isNull()) {
        // Copies the overlap row by row, e.g. 100×50 to 80×60 keeps 80 pixels of rows 0–49 and
        // leaves rows 50–59 white.
        int w = std::min(width, FImage.width());
        int h = std::min(height, FImage.height());
        for (int y = 0; y < h; ++y)
            std::copy_n(
                reinterpret_cast<const QRgb*>(FImage.constScanLine(y)), w, reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    FImage = image;
    Changed();
}

void TBitmap::Assign(const QImage& image)
{
    if (image.isNull()) {
        FImage = QImage();
        Changed();
        return;
    }
    // The conversion lets GetPixel and SetPixel index scan lines as QRgb.
    FImage = image.convertToFormat(QImage::Format_RGB32);
    Changed();
}

void TBitmap::Clear()
{
    FImage = QImage();
    Changed();
}

void TBitmap::SetTransparentColor(TColor value)
{
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    if (FTransparentColor != clDefault)
        return FTransparentColor;
    if (Empty())
        return clNone;
    // The bottom-left pixel is at column 0, row Height() - 1.
    return GetPixel(0, Height() - 1);
}

TColor TBitmap::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return clNone;
    QRgb p = reinterpret_cast<const QRgb*>(FImage.constScanLine(y))[x];
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor color)
{
    // clNone is not a paintable colour, so it changes nothing.
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || color == clNone)
        return;
    reinterpret_cast<QRgb*>(FImage.scanLine(y))[x] = ColorToQRgb(color);
    Changed();
}

void TBitmap::Fill(TColor color)
{
    // An empty bitmap or clNone changes nothing and does not call Changed().
    if (!Empty() && color != clNone) {
        FImage.fill(ColorToQRgb(color));
        Changed();
    }
}

} // namespace varnex
