#pragma once

// The base of every picture a document can hold (bitmap, icon, JPEG image,
// metafile): its size, its transparency, a change event, drawing onto a
// canvas, and loading and saving as a file or as part of a stream.

#include "platform/colors.h"
#include "platform/exceptions.h"
#include "platform/geometry.h"
#include "platform/object.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace varnex {

class TCanvas;
class TStream;

// The most pixels a picture read from outside may have (256 MB of 32-bit
// pixels). Readers refuse larger pictures before allocating anything.
constexpr int64_t MaxGraphicPixels = int64_t(1) << 26;

// Raises EReadError with the message when the size is not a picture we can
// hold: zero or negative sides, or more than MaxGraphicPixels pixels.
void CheckGraphicSize(int64_t width, int64_t height, const char* what);

class TGraphic : public TObject {
    VARNEX_CLASS(TGraphic, TObject)
public:
    TGraphic() = default;
    // A copy takes the picture and its settings, not the change handler.
    TGraphic(const TGraphic& other) : TObject(), FTransparent(other.FTransparent) {}
    TGraphic& operator=(const TGraphic& other)
    {
        FTransparent = other.FTransparent;
        return *this;
    }
    ~TGraphic() override = default;

    // A new graphic of the same class holding a copy of this one.
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual bool Empty() const = 0;
    // Makes the graphic empty.
    virtual void Clear() = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // A transparent graphic leaves the canvas visible where it has no pixels
    // (bitmaps: the pixels of their transparent colour).
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    // The colour a transparent graphic leaves out; clNone when the graphic has
    // no such colour.
    virtual TColor TransparentColor() const { return clNone; }

    // Called after every change of the picture or its settings.
    std::function<void(TGraphic& sender)> OnChange;

    // Draws the whole graphic stretched into the rectangle.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

    // The graphic as a file of its format. Loading reads from the position to
    // the end of the stream and raises EReadError on malformed data, leaving
    // the graphic as it was.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    void LoadFromFile(const QString& fileName);
    void LoadFromBytes(QByteArrayView file);
    QByteArray SaveToBytes() const;
    // Written beside the old file and renamed when complete.
    void SaveToFile(const QString& fileName) const;

    // The graphic's data inside a picture's stream image: by default a 4-byte
    // little-endian size followed by the file (SaveToStream); the size counts
    // its own 4 bytes too when DataSizeCountsItself() (metafiles). An empty
    // graphic is the size alone. ReadData reads exactly what WriteData wrote
    // and leaves the stream after it.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream) const;
    virtual bool DataSizeCountsItself() const { return false; }

protected:
    // Notifies OnChange.
    void Changed();

private:
    bool FTransparent = false;
};

// The bytes from the stream's position to its end.
QByteArray ReadStreamRest(TStream& stream);
// Reads a 32-bit little-endian value (EReadError at the end of the stream).
uint32_t ReadUInt32LE(TStream& stream);
void WriteUInt32LE(TStream& stream, uint32_t value);

} // namespace varnex
