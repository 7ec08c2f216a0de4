#pragma once

// Graphic classes by name, and the stream image of a picture: the form in
// which documents keep an embedded picture.
//
// Stream image: one byte with the length of the class name, the class name in
// ASCII ("TBitmap", "TJPEGImage", "TIcon", "TMetafile"), then the graphic's
// own data as its ReadData/WriteData define it (bitmap and JPEG: a 4-byte
// little-endian size and the file; metafile: a 4-byte size that counts itself
// and the file; icon: the ICO file).

#include "platform/graphic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace varnex {

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// Adds (or replaces) the class of that stored name. TBitmap, TJPEGImage and
// TIcon are there from the start.
void RegisterGraphicClass(const QString& className, TGraphicFactory factory);
// A new empty graphic of the named class; nullptr for a name not registered.
std::unique_ptr<TGraphic> CreateGraphic(const QString& className);
// The registered names in the order of registration.
QStringList GraphicClassNames();

// Writes the stream image of the graphic (its class must be registered).
void WriteGraphicStreamImage(TStream& stream, const TGraphic& graphic);
// Reads a stream image and leaves the stream after it. EReadError for an
// unknown class name or malformed data.
std::unique_ptr<TGraphic> ReadGraphicStreamImage(TStream& stream);

QByteArray GraphicStreamImage(const TGraphic& graphic);
// A stream image at the start of bytes.
std::unique_ptr<TGraphic> GraphicFromStreamImage(QByteArrayView bytes);

} // namespace varnex
