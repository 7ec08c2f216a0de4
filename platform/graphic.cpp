/*
 * Shared TGraphic behaviour and little-endian stream helpers. Loading and saving by file or by
 * bytes go through a TMemoryStream and the subclass's LoadFromStream or SaveToStream. ReadData and
 * WriteData frame that file inside a larger stream behind a 32-bit size, which may count its own 4
 * bytes. CheckGraphicSize lets decoders refuse absurd sizes before they allocate.
 */
#include "platform/graphic.h"

#include "platform/streams.h"

namespace varnex {

void CheckGraphicSize(int64_t width, int64_t height, const char* what)
{
    if (width <= 0 || height <= 0)
        throw EReadError(QStringLiteral("%1: no pixels (%2 x %3)").arg(QLatin1String(what)).arg(width).arg(height));
    // Each side is tested alone first, so width * height is only computed when both are at most
    // 2^26 and the 64-bit product cannot overflow.
    if (width > MaxGraphicPixels || height > MaxGraphicPixels || width * height > MaxGraphicPixels)
        throw EReadError(
            QStringLiteral("%1: picture too large (%2 x %3)").arg(QLatin1String(what)).arg(width).arg(height));
}

void TGraphic::SetTransparent(bool value)
{
    // Setting the current value does nothing, so OnChange fires only on a real change.
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(*this);
}

void TGraphic::LoadFromFile(const QString& fileName)
{
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    LoadFromStream(stream);
}

void TGraphic::LoadFromBytes(QByteArrayView file)
{
    TMemoryStream stream;
    stream.LoadFromBytes(file.toByteArray());
    LoadFromStream(stream);
}

QByteArray TGraphic::SaveToBytes() const
{
    TMemoryStream stream;
    SaveToStream(stream);
    return stream.ToByteArray();
}

void TGraphic::SaveToFile(const QString& fileName) const
{
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SaveToFile(fileName);
}

void TGraphic::ReadData(TStream& stream)
{
    uint32_t size = ReadUInt32LE(stream);
    // Zero means an empty graphic in both modes, so it is exempt from the self-count. For example,
    // a stored 104 with self-counting leaves 100 bytes of file.
    if (DataSizeCountsItself() && size != 0) {
        if (size < 4)
            throw EReadError(QStringLiteral("%1 data: size %2 is less than its own 4 bytes")
                                 .arg(QLatin1String(ClassName()))
                                 .arg(size));
        size -= 4;
    }
    // The announced size is checked against what remains before any buffer is made, so a corrupt
    // size fails here instead of causing a huge allocation.
    const int64_t left = stream.Size() - stream.Position();
    if (int64_t(size) > left)
        throw EReadError(QStringLiteral("%1 data: %2 bytes announced, %3 left in the stream")
                             .arg(QLatin1String(ClassName()))
                             .arg(size)
                             .arg(left));
    // An empty graphic is written as the size alone, so a zero size is read back as Clear instead
    // of being handed to the decoder.
    if (size == 0) {
        Clear();
        return;
    }
    TMemoryStream data;
    data.SetSize(size);
    stream.ReadBuffer(data.Memory(), size);
    LoadFromStream(data);
}

void TGraphic::WriteData(TStream& stream) const
{
    const uint32_t own = DataSizeCountsItself() ? 4 : 0;
    if (Empty()) {
        WriteUInt32LE(stream, own);
        return;
    }
    TMemoryStream data;
    SaveToStream(data);
    // The file size plus the optional 4 must still fit the 32-bit field.
    if (data.Size() > int64_t(UINT32_MAX) - own)
        throw EWriteError(QStringLiteral("%1 data too large to store").arg(QLatin1String(ClassName())));
    WriteUInt32LE(stream, uint32_t(data.Size()) + own);
    stream.WriteBuffer(data.Memory(), data.Size());
}

QByteArray ReadStreamRest(TStream& stream)
{
    const int64_t left = stream.Size() - stream.Position();
    if (left <= 0)
        return QByteArray();
    if (left > int64_t(INT32_MAX))
        throw EReadError(QStringLiteral("Picture data too large (%1 bytes)").arg(left));
    QByteArray bytes(qsizetype(left), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), left);
    return bytes;
}

uint32_t ReadUInt32LE(TStream& stream)
{
    unsigned char b[4];
    stream.ReadBuffer(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteUInt32LE(TStream& stream, uint32_t value)
{
    const unsigned char b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.WriteBuffer(b, 4);
}

} // namespace varnex
