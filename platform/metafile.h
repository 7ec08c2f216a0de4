#pragma once

// A metafile picture: an enhanced (EMF) or old-style (WMF, placeable or plain)
// metafile held as its file bytes, with its size, played onto any canvas into
// a rectangle, and saved in either kind.
//
// As a file (LoadFromStream, LoadFromBytes, LoadFromFile) it reads an EMF, a
// placeable WMF or a plain WMF, raising EReadError ("Invalid metafile: ...")
// and keeping the current picture when the bytes are not one; it writes the
// kind Enhanced() names (nothing for an empty picture). In a picture's stream
// image its data size counts its own four bytes.
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "platform/metafile_player.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace varnex {

class TMetafile : public TGraphic {
    VARNEX_CLASS(TMetafile, TGraphic)
public:
    TMetafile() = default;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }

    bool Empty() const override { return FData.isEmpty(); }
    void Clear() override;

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    bool DataSizeCountsItself() const override { return true; }

    QByteArray EmfBytes() const;
    // A placeable WMF.
    QByteArray WmfBytes() const;

    // Whether the picture is saved enhanced (EMF) or old-style (WMF). Loading
    // sets it to the kind of the file.
    bool Enhanced() const { return FEnhanced; }
    void SetEnhanced(bool value);

    // Size in pixels at 96 per inch, and in 0.01 mm.
    int32_t Width() const override { return FInfo.Width; }
    int32_t Height() const override { return FInfo.Height; }
    int32_t MMWidth() const { return FInfo.MMWidth; }
    int32_t MMHeight() const { return FInfo.MMHeight; }

    // Plays the picture so that it fills rect; the canvas's state is kept.
    void Draw(TCanvas& canvas, const TRect& rect) const override;

    // Records what paint draws on a canvas of width x height pixels as the
    // picture (enhanced).
    void Record(int32_t width, int32_t height, const std::function<void(TCanvas&)>& paint);

private:
    void LoadFile(const QByteArray& bytes);

    QByteArray FData; // the file as loaded or recorded
    TMetafileInfo FInfo;
    bool FEnhanced = true;
};

} // namespace varnex
