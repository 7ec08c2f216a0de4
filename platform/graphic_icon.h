#pragma once

#include "platform/graphic.h"

#include <QByteArray>
#include <QImage>

namespace varnex {

// An icon: the ICO file as it was read (kept whole, so saving gives back every
// image), and the image it shows, the largest and deepest one. Icons are
// always drawn transparently, over their alpha channel.
class TIcon : public TGraphic {
    VARNEX_CLASS(TIcon, TGraphic)
public:
    TIcon();
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }

    bool Empty() const override { return FImage.isNull(); }
    void Clear() override;
    int32_t Width() const override { return FImage.width(); }
    int32_t Height() const override { return FImage.height(); }
    bool Transparent() const override { return true; }
    void SetTransparent(bool) override {}

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // The ICO file alone, as long as its directory says (no size before it).
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;

    // Makes the icon a one-image icon of the picture (ARGB).
    void Assign(const QImage& image);
    const QByteArray& Data() const { return FData; }
    // The image shown, ARGB32.
    const QImage& Image() const { return FImage; }

private:
    void LoadFile(const QByteArray& file);

    QByteArray FData;
    QImage FImage;
};

} // namespace varnex
