// TBitmap as a graphic: drawing, and BMP files.
#include "platform/bitmap.h"

#include "platform/bmp_codec.h"
#include "platform/canvas.h"
#include "platform/streams.h"

namespace varnex {

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const
{
    if (!Empty())
        canvas.StretchDraw(rect, *this);
}

void TBitmap::LoadFromStream(TStream& stream)
{
    TBmpImage bmp = ReadBmp(ReadStreamRest(stream));
    // Pixels are kept as RGB32 whatever the file's depth. The file's depth and palette are kept
    // beside them so that saving can bring that format back.
    FImage = bmp.Image.convertToFormat(QImage::Format_RGB32);
    FBitsPerPixel = bmp.BitsPerPixel;
    FPalette = std::move(bmp.Palette);
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) const
{
    if (Empty())
        throw EWriteError(QStringLiteral("Bitmap cannot be written: it is empty"));
    TBmpWriteOptions options;
    // The old depth is reused only while the current pixels still fit it: the palette for 1 to 8
    // bits, 5-5-5 colour for 16. Otherwise, and for other depths, WriteBmp's default options
    // apply.
    if (FBitsPerPixel <= 8 && FBitsPerPixel > 0 && ImageFitsPalette(FImage, FPalette)) {
        options.BitsPerPixel = FBitsPerPixel;
        options.Palette = FPalette;
    } else if (FBitsPerPixel == 16 && ImageFits555(FImage)) {
        options.BitsPerPixel = 16;
    } else if (FBitsPerPixel == 32) {
        options.BitsPerPixel = 32;
    }
    const QByteArray bytes = WriteBmp(FImage, options);
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

} // namespace varnex
