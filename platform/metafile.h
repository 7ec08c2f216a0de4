#pragma once

// A metafile picture: an enhanced (EMF) or old-style (WMF, placeable or plain)
// metafile held as its file bytes, with its size, played onto any canvas into
// a rectangle, and saved in either kind.
#include "platform/canvas.h"
#include "platform/metafile_player.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace varnex {

class TMetafile {
public:
    TMetafile() = default;

    bool Empty() const { return FData.isEmpty(); }
    void Clear();

    // An EMF, placeable WMF or plain WMF file; raises EReadError ("Invalid
    // metafile: ...") and keeps the current picture when the bytes are not one.
    void LoadFromBytes(const QByteArray& bytes);
    // The picture in the kind Enhanced() names (empty bytes for an empty picture).
    QByteArray SaveToBytes() const { return FEnhanced ? EmfBytes() : WmfBytes(); }
    QByteArray EmfBytes() const;
    // A placeable WMF.
    QByteArray WmfBytes() const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    // Whether the picture is saved enhanced (EMF) or old-style (WMF). Loading
    // sets it to the kind of the file.
    bool Enhanced() const { return FEnhanced; }
    void SetEnhanced(bool value) { FEnhanced = value; }

    // Size in pixels at 96 per inch, and in 0.01 mm.
    int32_t Width() const { return FInfo.Width; }
    int32_t Height() const { return FInfo.Height; }
    int32_t MMWidth() const { return FInfo.MMWidth; }
    int32_t MMHeight() const { return FInfo.MMHeight; }

    // Plays the picture so that it fills rect; the canvas's state is kept.
    void Draw(TCanvas& canvas, const TRect& rect) const;

    // Records what paint draws on a canvas of width x height pixels as the
    // picture (enhanced).
    void Record(int32_t width, int32_t height, const std::function<void(TCanvas&)>& paint);

private:
    QByteArray FData; // the file as loaded or recorded
    TMetafileInfo FInfo;
    bool FEnhanced = true;
};

} // namespace varnex
