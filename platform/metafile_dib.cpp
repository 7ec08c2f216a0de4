#include "platform/metafile_dib.h"

#include "platform/metafile_records.h"

#include <cstdlib>

namespace varnex::metafile {

namespace {

// Far more than any picture of a document: refuses sizes that only a damaged
// file gives before anything is allocated.
constexpr int64_t MaxPixels = int64_t(1) << 26;

} // namespace

QImage DecodeDib(const char* info, int64_t infoSize, const char* bits, int64_t bitsSize, bool alpha)
{
    if (!info || infoSize < 12 || !bits || bitsSize <= 0)
        return QImage();
    TByteReader r(info, infoSize);
    const uint32_t headerSize = r.U32();
    int64_t width = 0, height = 0;
    uint16_t bpp = 0;
    uint32_t compression = BI_RGB, clrUsed = 0;
    if (headerSize == 12) {
        width = r.U16();
        height = r.I16();
        r.U16(); // planes
        bpp = r.U16();
    } else if (headerSize >= 40 && headerSize <= uint32_t(infoSize)) {
        width = r.I32();
        height = r.I32();
        r.U16();
        bpp = r.U16();
        compression = r.U32();
        r.Skip(12); // image size, resolution
        clrUsed = r.U32();
    } else {
        return QImage();
    }
    if (r.Failed())
        return QImage();
    const bool topDown = height < 0;
    height = std::llabs(height);
    if (width <= 0 || height <= 0 || width * height > MaxPixels)
        return QImage();
    const int64_t stride = ((width * bpp + 31) / 32) * 4;
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (rle) {
        // A run of two bytes sets at most 255 pixels.
        if (width * height > bitsSize * 128 + 256)
            return QImage();
    } else if (bpp == 0 || stride * height > bitsSize) {
        return QImage();
    }

    if ((bpp == 24 || bpp == 32) && compression == BI_RGB) {
        const bool withAlpha = alpha && bpp == 32;
        QImage image(int(width), int(height), withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.isNull())
            return QImage();
        const int bytes = bpp / 8;
        for (int64_t y = 0; y < height; ++y) {
            const uchar* src = reinterpret_cast<const uchar*>(bits) + (topDown ? y : height - 1 - y) * stride;
            QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            for (int64_t x = 0; x < width; ++x) {
                const uchar* p = src + x * bytes;
                uint32_t a = withAlpha ? p[3] : 255;
                uint32_t red = p[2], green = p[1], blue = p[0];
                if (withAlpha) { // premultiplied values never exceed their alpha
                    red = std::min(red, a);
                    green = std::min(green, a);
                    blue = std::min(blue, a);
                }
                dst[x] = (a << 24) | (red << 16) | (green << 8) | blue;
            }
        }
        return image;
    }

    // The other kinds through the image library's BMP reader, behind a file header.
    int64_t colours = 0;
    if (bpp <= 8)
        colours = clrUsed ? clrUsed : (int64_t(1) << bpp);
    const int64_t entry = headerSize == 12 ? 3 : 4;
    int64_t tableSize = colours * entry;
    if (compression == BI_BITFIELDS && headerSize == 40)
        tableSize += 12;
    if (colours > 256 || headerSize + tableSize > infoSize)
        return QImage();
    const int64_t infoUsed = headerSize + tableSize;
    TByteWriter file;
    file.U8('B');
    file.U8('M');
    file.U32(uint32_t(14 + infoUsed + bitsSize));
    file.U32(0);
    file.U32(uint32_t(14 + infoUsed));
    file.Append(QByteArray(info, qsizetype(infoUsed)));
    file.Append(QByteArray(bits, qsizetype(bitsSize)));
    QImage image;
    if (!image.loadFromData(file.Bytes, "BMP"))
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

int64_t DibInfoSize(const char* data, int64_t size)
{
    TByteReader r(data, size);
    const uint32_t headerSize = r.U32();
    if (headerSize == 12) {
        r.Skip(6);
        const uint16_t bpp = r.U16();
        const int64_t table = bpp <= 8 ? (int64_t(1) << bpp) * 3 : 0;
        return r.Failed() || 12 + table > size ? -1 : 12 + table;
    }
    if (headerSize < 40 || headerSize > size)
        return -1;
    r.Skip(10);
    const uint16_t bpp = r.U16();
    const uint32_t compression = r.U32();
    r.Skip(12);
    const uint32_t clrUsed = r.U32();
    if (r.Failed() || clrUsed > 256)
        return -1;
    int64_t table = bpp <= 8 ? (clrUsed ? clrUsed : (int64_t(1) << bpp)) * 4 : int64_t(clrUsed) * 4;
    if (compression == BI_BITFIELDS && headerSize == 40)
        table += 12;
    return headerSize + table > size ? -1 : headerSize + table;
}

TDib EncodeDib(const QImage& source, bool alpha)
{
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const int bpp = alpha ? 32 : 24;
    const int64_t width = image.width(), height = image.height();
    const int64_t stride = ((width * bpp + 31) / 32) * 4;
    TDib dib;
    TByteWriter info;
    info.U32(40);
    info.I32(int32_t(width));
    info.I32(int32_t(height));
    info.U16(1);
    info.U16(uint16_t(bpp));
    info.U32(BI_RGB);
    info.U32(uint32_t(stride * height));
    info.I32(3780); // 96 pixels per inch
    info.I32(3780);
    info.U32(0);
    info.U32(0);
    dib.Info = info.Bytes;
    dib.Bits = QByteArray(qsizetype(stride * height), '\0');
    for (int64_t y = 0; y < height; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(int(height - 1 - y)));
        uchar* dst = reinterpret_cast<uchar*>(dib.Bits.data()) + y * stride;
        for (int64_t x = 0; x < width; ++x) {
            uchar* p = dst + x * (bpp / 8);
            p[0] = uchar(qBlue(src[x]));
            p[1] = uchar(qGreen(src[x]));
            p[2] = uchar(qRed(src[x]));
            if (alpha)
                p[3] = uchar(qAlpha(src[x]));
        }
    }
    return dib;
}

} // namespace varnex::metafile
