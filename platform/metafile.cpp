/*
 * Keeps a metafile as its file bytes plus the info parsed from them, and converts between EMF and
 * WMF only when bytes are asked for or saved. LoadFile parses before assigning anything, so if
 * ReadMetafileInfo throws, the old picture stays whole. Each method that changes the picture calls
 * Changed(); Record paints onto a recording canvas and loads the result.
 */
#include "platform/metafile.h"

#include "platform/metafile_canvas.h"
#include "platform/streams.h"
#include "platform/wmf_canvas.h"

namespace varnex {

void TMetafile::Clear()
{
    // An empty enhanced picture is already in the cleared state, so nothing is reset and no change
    // is signalled.
    if (Empty() && FEnhanced)
        return;
    FData.clear();
    FInfo = TMetafileInfo();
    FEnhanced = true;
    Changed();
}

void TMetafile::LoadFile(const QByteArray& bytes)
{
    const TMetafileInfo info = ReadMetafileInfo(bytes);
    FData = bytes;
    FInfo = info;
    FEnhanced = info.Enhanced;
    Changed();
}

void TMetafile::LoadFromStream(TStream& stream) { LoadFile(ReadStreamRest(stream)); }

void TMetafile::SaveToStream(TStream& stream) const
{
    // The saved kind follows Enhanced(), not the loaded file: an EMF marked old-style is replayed
    // into WMF bytes here. An empty picture writes zero bytes.
    const QByteArray bytes = FEnhanced ? EmfBytes() : WmfBytes();
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TMetafile::SetEnhanced(bool value)
{
    if (value == FEnhanced)
        return;
    FEnhanced = value;
    Changed();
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
    // Only a placeable WMF is passed through unchanged; a plain WMF or an EMF is replayed into a
    // WMF writer at the picture's own size.
    if (!FInfo.Enhanced && FInfo.Placeable)
        return FData;
    TWmfCanvas writer(FInfo.Width, FInfo.Height);
    PlayMetafile(FData, writer, {0, 0, FInfo.Width, FInfo.Height});
    return writer.WmfBytes();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const
{
    if (!Empty())
        PlayMetafile(FData, canvas, rect);
}

void TMetafile::Record(int32_t width, int32_t height, const std::function<void(TCanvas&)>& paint)
{
    TMetafileCanvas recorder(width, height);
    // A null paint function records an empty picture of the given size.
    if (paint)
        paint(recorder);
    LoadFile(recorder.EmfBytes());
}

} // namespace varnex
