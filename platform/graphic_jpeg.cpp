/*
 * TJPEGImage holds the JPEG bytes and a TBitmap of their decoded pixels. Loading decodes before it
 * touches either field. Assign from pixels encodes at the current quality and then loads that
 * output, so the pixels shown are the decoded JPEG.
 */
#include "platform/graphic_jpeg.h"

#include "platform/canvas.h"
#include "platform/streams.h"

namespace varnex {

void TJPEGImage::Clear()
{
    if (FData.isEmpty() && FBitmap.Empty())
        return;
    FData.clear();
    FBitmap.Clear();
    Changed();
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const
{
    if (!Empty())
        canvas.StretchDraw(rect, FBitmap);
}

void TJPEGImage::LoadFile(const QByteArray& file)
{
    QImage image = DecodeJpeg(file);
    FData = file;
    FBitmap.Assign(image);
    Changed();
}

void TJPEGImage::LoadFromStream(TStream& stream) { LoadFile(ReadStreamRest(stream)); }

void TJPEGImage::SaveToStream(TStream& stream) const
{
    if (Empty())
        throw EWriteError(QStringLiteral("JPEG image cannot be written: it is empty"));
    stream.WriteBuffer(FData.constData(), FData.size());
}

void TJPEGImage::Assign(const QImage& image)
{
    if (image.isNull()) {
        Clear();
        return;
    }
    LoadFile(EncodeJpeg(image, FQuality));
}

} // namespace varnex
