#pragma once

#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "platform/jpeg_codec.h"

#include <QByteArray>

namespace varnex {

// A JPEG picture: the file as read or made (saving gives back the same bytes)
// and its decoded pixels. A picture assigned from pixels is compressed at
// once, so what it shows is what a reader of its file will see.
class TJPEGImage : public TGraphic {
    VARNEX_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage() = default;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }

    bool Empty() const override { return FBitmap.Empty(); }
    void Clear() override;
    int32_t Width() const override { return FBitmap.Width(); }
    int32_t Height() const override { return FBitmap.Height(); }

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

    // Quality (1..100) for pictures assigned from now on.
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int value) { FQuality = std::clamp(value, 1, 100); }
    // Compresses the pixels into a new JPEG file.
    void Assign(const QImage& image);
    void Assign(const TBitmap& bitmap) { Assign(bitmap.Image()); }
    const QByteArray& Data() const { return FData; }
    // The decoded pixels.
    const TBitmap& Bitmap() const { return FBitmap; }

private:
    void LoadFile(const QByteArray& file);

    QByteArray FData;
    TBitmap FBitmap;
    int FQuality = DefaultJpegQuality;
};

} // namespace varnex
