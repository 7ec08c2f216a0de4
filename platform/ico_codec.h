#pragma once

// Windows icon files (ICO): a directory of images, each a DIB with an AND
// mask (1 to 32 bits per pixel) or a PNG file. Malformed data raises EReadError.

#include "platform/exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <vector>

namespace varnex {

// One image of an icon file as its directory and its own header give it.
struct TIcoEntry {
    int32_t Width = 0; // from the image itself, not the one-byte directory field
    int32_t Height = 0;
    int BitsPerPixel = 0;
    bool Png = false;
    uint32_t Offset = 0; // of the image data in the file
    uint32_t Size = 0;
};

// The directory of an icon file, every image checked to lie inside the data
// and to have a readable header. At least one image.
std::vector<TIcoEntry> ReadIcoDirectory(QByteArrayView file);
// Bytes from the start of the file to the end of its last image: how much of
// a stream an icon file takes. Reads only the directory (6 + 16 x count bytes
// must be in prefix).
uint32_t IcoFileExtent(QByteArrayView prefix);
// The image an icon shows: the largest, of those the deepest.
size_t ChooseIcoImage(const std::vector<TIcoEntry>& entries);
// One image as ARGB32: the AND mask and 32-bit alpha made transparency.
QImage ReadIcoImage(QByteArrayView file, const TIcoEntry& entry);
// The chosen image of an icon file.
QImage ReadIco(QByteArrayView file);

// An icon file of one image: a 32-bit DIB with alpha and its AND mask, at the
// picture's full size (the directory's size bytes are 0 from 256 pixels on).
QByteArray WriteIco(const QImage& image);

} // namespace varnex
