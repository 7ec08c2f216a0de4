/*
 * TIcon keeps the ICO file bytes beside one decoded image. Each load path decodes or encodes first
 * and only then replaces both fields and signals the change, so a failing decode leaves the icon
 * as it was.
 */
#include "platform/graphic_icon.h"

#include "platform/canvas.h"
#include "platform/ico_codec.h"
#include "platform/streams.h"

namespace varnex {

TIcon::TIcon() = default;

void TIcon::Clear()
{
    if (FData.isEmpty() && FImage.isNull())
        return;
    FData.clear();
    FImage = QImage();
    Changed();
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const
{
    if (!Empty())
        canvas.AlphaBlend(rect, FImage, Rect(0, 0, Width(), Height()), 100);
}

void TIcon::LoadFile(const QByteArray& file)
{
    QImage image = ReadIco(file);
    FData = file;
    FImage = std::move(image);
    Changed();
}

void TIcon::LoadFromStream(TStream& stream) { LoadFile(ReadStreamRest(stream)); }

void TIcon::SaveToStream(TStream& stream) const
{
    if (Empty())
        throw EWriteError(QStringLiteral("Icon cannot be written: it is empty"));
    stream.WriteBuffer(FData.constData(), FData.size());
}

void TIcon::ReadData(TStream& stream)
{
    const int64_t start = stream.Position();
    const int64_t left = stream.Size() - start;
    // There is no size before an icon, so the code reads the 6-byte header first and then 16 bytes
    // per image of directory. For example, 2 images need 6 + 32 = 38 bytes. IcoFileExtent then
    // says how far the file runs.
    QByteArray head(qsizetype(std::min<int64_t>(left, 6)), Qt::Uninitialized);
    stream.ReadBuffer(head.data(), head.size());
    if (head.size() == 6) {
        const int count = uint8_t(head[4]) | uint8_t(head[5]) << 8;
        // The read is capped by what remains, so a short stream reaches IcoFileExtent's own error
        // instead of reading past the end.
        const int64_t dirSize = std::min<int64_t>(left, 6 + 16 * int64_t(count));
        head.resize(qsizetype(dirSize));
        stream.ReadBuffer(head.data() + 6, dirSize - 6);
    }
    const uint32_t extent = IcoFileExtent(head); // raises on a short or bad directory
    if (int64_t(extent) > left)
        throw EReadError(
            QStringLiteral("Invalid icon: %1 bytes announced, %2 left in the stream").arg(extent).arg(left));
    QByteArray file = head;
    file.resize(qsizetype(extent));
    // The bytes already read are the start of the file, so only the rest is read.
    stream.ReadBuffer(file.data() + head.size(), extent - head.size());
    LoadFile(file);
}

void TIcon::WriteData(TStream& stream) const { SaveToStream(stream); }

void TIcon::Assign(const QImage& image)
{
    if (image.isNull()) {
        Clear();
        return;
    }
    FData = WriteIco(image);
    FImage = image.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

} // namespace varnex
