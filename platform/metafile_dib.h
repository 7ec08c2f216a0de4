#pragma once

// Device-independent bitmaps as metafile records carry them: a BITMAPINFO
// (header and colour table) and the pixel bits, in separate places of a record.
#include <QByteArray>
#include <QImage>

namespace varnex::metafile {

// Decodes a DIB (every kind the bitmap reader takes). With alpha, a 32-bit
// DIB keeps its fourth byte as premultiplied alpha (as alpha blending records
// carry it); otherwise every DIB is opaque. A null image when the data is
// malformed or describes more pixels than its bytes can hold.
QImage DecodeDib(const char* info, int64_t infoSize, const char* bits, int64_t bitsSize, bool alpha = false);

// The size of the BITMAPINFO (header and colour table) at the start of a
// packed DIB; -1 when the header is malformed or longer than size.
int64_t DibInfoSize(const char* data, int64_t size);

struct TDib {
    QByteArray Info; // BITMAPINFOHEADER (no colour table)
    QByteArray Bits;
};
// A bottom-up DIB: 24-bit without alpha, 32-bit premultiplied with alpha.
TDib EncodeDib(const QImage& image, bool alpha);

} // namespace varnex::metafile
