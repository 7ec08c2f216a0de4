#pragma once

// JPEG pictures through libjpeg. Decoding failures of every kind (not a JPEG,
// corrupt or truncated data, unsupported variants, pictures above
// MaxGraphicPixels) raise EReadError; the library is left in a clean state.

#include "platform/exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace varnex {

// The quality JPEG pictures are written with unless one is given.
constexpr int DefaultJpegQuality = 90;

// True when the data starts with a JPEG start-of-image marker.
bool IsJpeg(QByteArrayView data);
// The picture's size without decoding it (EReadError as for decoding).
QSize ReadJpegSize(QByteArrayView data);
// The pixels as RGB32 (greyscale, YCbCr, RGB, CMYK and YCCK files).
QImage DecodeJpeg(QByteArrayView data);
// A baseline JFIF file of the picture (alpha is dropped); quality 1..100.
// greyscale writes one component. EWriteError on failure.
QByteArray EncodeJpeg(const QImage& image, int quality = DefaultJpegQuality, bool greyscale = false);

} // namespace varnex
