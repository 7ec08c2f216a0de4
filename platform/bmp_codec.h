#pragma once

// Windows bitmap files (BMP) and device-independent bitmaps (DIB, as kept in
// icons, metafiles and the clipboard): reading every variant Windows writes,
// writing the common ones.
//
// Read: info headers of 12 (core), 40, 52, 56, 64, 108 and 124 bytes; 1, 4, 8,
// 16, 24 and 32 bits per pixel; uncompressed, RLE8, RLE4 and bit-field masks;
// bottom-up and top-down rows; colour tables. Pixel values of n-bit channels
// are widened to 8 bits by bit replication (a 5-bit 31 becomes 255).
// Written: a 14-byte file header, a 40-byte info header, 1, 4, 8 (with a
// colour table, optionally RLE4/RLE8), 16 (5-5-5), 24 or 32 bits, bottom-up or
// top-down.
//
// Malformed data raises EReadError with the reason. Nothing is allocated for
// pixels before the data has been found to hold them (RLE data can describe a
// picture of any size in a few bytes; those are held to MaxGraphicPixels).

#include "platform/exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <cstdint>

namespace varnex {

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// What a DIB's info header and colour table say.
struct TDibHeader {
    uint32_t HeaderSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;   // always positive
    bool TopDown = false; // rows from the top (negative height in the file)
    int BitsPerPixel = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ImageSize = 0;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha (16 and 32 bits)
    QList<QRgb> Palette;              // the colour table (opaque colours)
    // Bytes of the header, masks that follow it and the colour table.
    uint32_t InfoSize = 0;
    // Bytes of one uncompressed row, padded to 32 bits.
    int64_t Stride() const { return ((int64_t(Width) * BitsPerPixel + 31) / 32) * 4; }
};

// A picture read from a BMP file or a DIB: the pixels (RGB32, or ARGB32 when
// the file has an alpha mask), and the pixel format it was stored in.
struct TBmpImage {
    QImage Image;
    int BitsPerPixel = 0;
    QList<QRgb> Palette;
};

// The info header, masks and colour table at the start of data. heightHolds2
// halves the height (icon images count their AND mask in it).
TDibHeader ReadDibHeader(QByteArrayView data, bool heightHolds2 = false);
// The pixels described by the header from bits (which begins at the first
// row as stored).
QImage ReadDibBits(const TDibHeader& header, QByteArrayView bits);
// A packed DIB: header, colour table and bits in one block.
TBmpImage ReadPackedDib(QByteArrayView data);
// A whole BMP file.
TBmpImage ReadBmp(QByteArrayView file);
// True when the data starts like a BMP file.
bool IsBmp(QByteArrayView data);

struct TBmpWriteOptions {
    int BitsPerPixel = 24; // 1, 4, 8, 16, 24 or 32
    // For 1, 4 and 8 bits: the colour table. Empty: made from the picture's
    // colours. EWriteError when a pixel has no entry.
    QList<QRgb> Palette;
    bool Rle = false;     // RLE8 for 8 bits, RLE4 for 4 bits
    bool TopDown = false; // not with RLE
};

// The header, colour table and bits of the picture as a packed DIB.
QByteArray WritePackedDib(const QImage& image, const TBmpWriteOptions& options = {});
// A whole BMP file.
QByteArray WriteBmp(const QImage& image, const TBmpWriteOptions& options = {});

// True when every pixel of the image has an entry in the palette.
bool ImageFitsPalette(const QImage& image, const QList<QRgb>& palette);
// True when every pixel survives 16-bit 5-5-5 storage unchanged.
bool ImageFits555(const QImage& image);

} // namespace varnex
