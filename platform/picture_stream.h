#pragma once

// Graphic classes by name, and the stream image of a picture: the form in
// which documents keep an embedded picture.
//
// Stream image: one byte with the length of the class name, the class name in
// ASCII ("TBitmap", "TJPEGImage", "TIcon", "TMetafile"), then the graphic's
// own data as its ReadData/WriteData define it (bitmap and JPEG: a 4-byte
// little-endian size and the file; metafile: a 4-byte size that counts itself
// and the file; icon: the ICO file).

#include "platform/class_registry.h"
#include "platform/graphic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

namespace varnex {

// Registers a graphic class in the class registry under its class name, with
// its factory of the TGraphic family (ClassRegistry().FindByName(name)->
// Create<TGraphic>()). RegisterGraphicClasses() does it for this library's.
template <class T>
void RegisterGraphicClass()
{
    ClassRegistry().Register<T>().template SetFactory<TGraphic>([] { return std::make_unique<T>(); });
}
// A new empty graphic of the registered graphic class of that stored name;
// nullptr for a name no graphic class is registered under.
std::unique_ptr<TGraphic> CreateGraphic(const QString& className);
// The stored names of the registered graphic classes, in registration order.
QStringList GraphicClassNames();

// Writes the stream image of the graphic (its class must be registered).
void WriteGraphicStreamImage(TStream& stream, const TGraphic& graphic);
// Reads a stream image and leaves the stream after it. EReadError for a
// class name no graphic class is registered under, or malformed data.
std::unique_ptr<TGraphic> ReadGraphicStreamImage(TStream& stream);

QByteArray GraphicStreamImage(const TGraphic& graphic);
// A stream image at the start of bytes.
std::unique_ptr<TGraphic> GraphicFromStreamImage(QByteArrayView bytes);

} // namespace varnex
