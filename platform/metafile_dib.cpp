#include "platform/metafile_dib.h"

#include "platform/bmp_codec.h"
#include "platform/exceptions.h"
#include "platform/metafile_records.h"

#include <algorithm>

namespace varnex::metafile {

QImage DecodeDib(const char* info, int64_t infoSize, const char* bits, int64_t bitsSize, bool alpha)
{
    if (!info || infoSize <= 0 || !bits || bitsSize <= 0)
        return QImage();
    try {
        TDibHeader header = ReadDibHeader(QByteArrayView(info, qsizetype(infoSize)));
        // A metafile may hold many bitmap records: RLE data is given a picture
        // only as large as its bytes can set (a run of two bytes sets at most
        // 255 pixels), not one of any size that a few bytes can describe.
        if ((header.Compression == BI_RLE8 || header.Compression == BI_RLE4) &&
            int64_t(header.Width) * header.Height > bitsSize * 128 + 256)
            return QImage();
        // Alpha blending records keep premultiplied alpha in the fourth byte
        // of 32-bit pixels.
        const bool premultiplied = alpha && header.BitsPerPixel == 32 && header.Compression == BI_RGB;
        if (premultiplied)
            header.Masks[3] = 0xFF000000;
        QImage image = ReadDibBits(header, QByteArrayView(bits, qsizetype(bitsSize)));
        if (!premultiplied)
            return image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(row[x]); // premultiplied values never exceed their alpha
                row[x] = qRgba(std::min(qRed(row[x]), a), std::min(qGreen(row[x]), a), std::min(qBlue(row[x]), a), a);
            }
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return image;
    } catch (const EReadError&) {
        return QImage();
    }
}

int64_t DibInfoSize(const char* data, int64_t size)
{
    if (!data || size <= 0)
        return -1;
    try {
        return ReadDibHeader(QByteArrayView(data, qsizetype(size))).InfoSize;
    } catch (const EReadError&) {
        return -1;
    }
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
