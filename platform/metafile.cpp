#include "platform/metafile.h"

#include "platform/metafile_canvas.h"
#include "platform/streams.h"
#include "platform/wmf_canvas.h"

namespace varnex {

void TMetafile::Clear()
{
    FData.clear();
    FInfo = TMetafileInfo();
    FEnhanced = true;
}

void TMetafile::LoadFromBytes(const QByteArray& bytes)
{
    const TMetafileInfo info = ReadMetafileInfo(bytes);
    FData = bytes;
    FInfo = info;
    FEnhanced = info.Enhanced;
}

QByteArray TMetafile::EmfBytes() const
{
    if (Empty() || FInfo.Enhanced)
        return FData;
    TMetafileCanvas recorder(FInfo.Width, FInfo.Height);
    PlayMetafile(FData, recorder, {0, 0, FInfo.Width, FInfo.Height});
    return recorder.EmfBytes();
}

QByteArray TMetafile::WmfBytes() const
{
    if (Empty())
        return {};
    if (!FInfo.Enhanced && FInfo.Placeable)
        return FData;
    TWmfCanvas writer(FInfo.Width, FInfo.Height);
    PlayMetafile(FData, writer, {0, 0, FInfo.Width, FInfo.Height});
    return writer.WmfBytes();
}

void TMetafile::LoadFromFile(const QString& fileName) { LoadFromBytes(ReadFileBytes(fileName)); }

void TMetafile::SaveToFile(const QString& fileName) const { WriteFileBytes(fileName, SaveToBytes()); }

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const
{
    if (!Empty())
        PlayMetafile(FData, canvas, rect);
}

void TMetafile::Record(int32_t width, int32_t height, const std::function<void(TCanvas&)>& paint)
{
    TMetafileCanvas recorder(width, height);
    if (paint)
        paint(recorder);
    LoadFromBytes(recorder.EmfBytes());
}

} // namespace varnex
