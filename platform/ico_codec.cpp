/*
 * Reads and writes ICO data held in memory. ReadIcoDirectory checks the header and each image (PNG
 * or DIB) against the file. ChooseIcoImage picks one image, and ReadIcoImage decodes it to ARGB32,
 * turning a DIB's AND mask or alpha into transparency. IcoFileExtent uses only the directory to
 * find how long an embedded file is. WriteIco makes a single 32-bit DIB with a mask.
 */
#include "platform/ico_codec.h"

#include "platform/bmp_codec.h"
#include "platform/graphic.h"
#include "platform/little_endian.h"

#include <QBuffer>
#include <QImageReader>

namespace varnex {

namespace {

[[noreturn]] void Fail(const QString& reason) { throw EReadError(QStringLiteral("Invalid icon: %1").arg(reason)); }

uint32_t U32BE(QByteArrayView d, int64_t at)
{
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}

const char PngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPng(QByteArrayView d) { return d.size() >= 8 && d.first(8) == QByteArrayView(PngSignature, 8); }

// Every chunk of a PNG file lies inside the data, up to its end chunk. The
// PNG library allocates a chunk's announced length before it reads it.
void CheckPngChunks(QByteArrayView png, int image)
{
    // Chunks start after the 8-byte signature. Each is a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, which is 12 bytes plus the length.
    int64_t at = 8;
    for (;;) {
        if (at + 12 > png.size())
            Fail(QStringLiteral("image %1: PNG data cut short").arg(image));
        const int64_t length = U32BE(png, at);
        // The bound is written as a subtraction so it cannot overflow. For example, with 100 bytes
        // and at = 33, any length over 55 fails.
        if (length > png.size() - at - 12)
            Fail(QStringLiteral("image %1: PNG chunk of %2 bytes beyond the end of the image").arg(image).arg(length));
        const bool end = png.sliced(at + 4, 4) == QByteArrayView("IEND");
        at += 12 + length;
        if (end)
            return;
    }
}

int DirectoryCount(QByteArrayView file)
{
    if (file.size() < 6)
        Fail(QStringLiteral("file too short"));
    // The reserved word must be 0 and the type 1 (icon), so cursor files (type 2) are refused.
    if (LE16(file, 0) != 0 || LE16(file, 2) != 1)
        Fail(QStringLiteral("not an icon file"));
    const int count = LE16(file, 4);
    if (count == 0)
        Fail(QStringLiteral("no images"));
    // Each directory entry is 16 bytes after the 6-byte header. The arithmetic is 64-bit, so 6 +
    // 16 * 65535 stays exact.
    if (6 + 16 * int64_t(count) > file.size())
        Fail(QStringLiteral("directory cut short"));
    return count;
}

} // namespace

uint32_t IcoFileExtent(QByteArrayView prefix)
{
    const int count = DirectoryCount(prefix);
    // The extent is the furthest offset + size of any entry, and never less than the directory
    // itself. For example, an image at offset 22 with 1128 bytes gives 1150.
    uint64_t end = 6 + 16 * uint64_t(count);
    for (int i = 0; i < count; ++i) {
        const int64_t e = 6 + 16 * i;
        end = std::max<uint64_t>(end, uint64_t(LE32(prefix, e + 12)) + LE32(prefix, e + 8));
    }
    // Two 32-bit fields added together can pass UINT32_MAX, so the sum is kept in 64 bits until
    // this check.
    if (end > UINT32_MAX)
        Fail(QStringLiteral("image beyond the end of the file"));
    return uint32_t(end);
}

std::vector<TIcoEntry> ReadIcoDirectory(QByteArrayView file)
{
    const int count = DirectoryCount(file);
    std::vector<TIcoEntry> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int64_t e = 6 + 16 * i;
        TIcoEntry entry;
        entry.Size = LE32(file, e + 8);
        entry.Offset = LE32(file, e + 12);
        // Zero-sized images are refused too. The sum is 64-bit so that a huge offset cannot wrap.
        if (int64_t(entry.Offset) + entry.Size > file.size() || entry.Size == 0)
            Fail(QStringLiteral("image %1 lies outside the file").arg(i + 1));
        const QByteArrayView data = file.sliced(entry.Offset, entry.Size);
        if (IsPng(data)) {
            // The PNG header chunk: width and height, big-endian, at 16.
            if (data.size() < 33 || data.sliced(12, 4) != QByteArrayView("IHDR"))
                Fail(QStringLiteral("image %1: PNG header missing").arg(i + 1));
            entry.Png = true;
            // PNG sizes are unsigned. They are capped to INT32_MAX here, and CheckGraphicSize then
            // refuses such values.
            entry.Width = int32_t(std::min<uint32_t>(U32BE(data, 16), INT32_MAX));
            entry.Height = int32_t(std::min<uint32_t>(U32BE(data, 20), INT32_MAX));
            entry.BitsPerPixel = 32;
            CheckGraphicSize(entry.Width, entry.Height, "Invalid icon");
            // For the check below, a 100-byte PNG may claim at most 100 * 1032 * 8 = 825,600
            // pixels.
            CheckPngChunks(data, i + 1);
            // Deflate packs at most 1032 bytes into one; a PNG's smallest
            // pixels take a bit. More pixels than that cannot be in the data.
            if (int64_t(entry.Width) * entry.Height > int64_t(entry.Size) * 1032 * 8)
                Fail(QStringLiteral("image %1: %2 x %3 pixels cannot be in %4 bytes")
                         .arg(i + 1)
                         .arg(entry.Width)
                         .arg(entry.Height)
                         .arg(entry.Size));
        } else {
            const TDibHeader h = ReadDibHeader(data, true);
            if (h.Compression != BI_RGB && h.Compression != BI_BITFIELDS)
                Fail(QStringLiteral("image %1 is compressed").arg(i + 1));
            entry.Width = h.Width;
            entry.Height = h.Height;
            entry.BitsPerPixel = h.BitsPerPixel;
        }
        entries.push_back(entry);
    }
    return entries;
}

size_t ChooseIcoImage(const std::vector<TIcoEntry>& entries)
{
    // Starts with the first entry and replaces it only on a strictly larger area, or an equal area
    // with more bits, so ties keep the earliest. For example, 48x48 at 8 bits wins over 32x32 at
    // 32 bits, since 2304 > 1024 pixels.
    size_t best = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        const TIcoEntry& a = entries[i];
        const TIcoEntry& b = entries[best];
        const int64_t areaA = int64_t(a.Width) * a.Height, areaB = int64_t(b.Width) * b.Height;
        if (areaA > areaB || (areaA == areaB && a.BitsPerPixel > b.BitsPerPixel))
            best = i;
    }
    return best;
}

QImage ReadIcoImage(QByteArrayView file, const TIcoEntry& entry)
{
    const QByteArrayView data = file.sliced(entry.Offset, entry.Size);
    if (entry.Png) {
        QByteArray bytes = data.toByteArray();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        QImage image = reader.read();
        if (image.isNull())
            Fail(QStringLiteral("PNG image: %1").arg(reader.errorString()));
        return std::move(image).convertToFormat(QImage::Format_ARGB32);
    }
    TDibHeader h = ReadDibHeader(data, true);
    if (h.BitsPerPixel == 32 && h.Compression == BI_RGB)
        h.Masks[3] = 0xFF000000u; // icons keep alpha in the fourth byte
    const QByteArrayView rest = data.sliced(h.InfoSize);
    QImage image = ReadDibBits(h, rest).convertToFormat(QImage::Format_ARGB32); // a new image: converted in place
    // A 32-bit image whose alpha is zero everywhere counts as having no alpha, and then the AND
    // mask decides transparency.
    bool alpha = false;
    if (h.BitsPerPixel == 32) {
        for (int y = 0; y < image.height() && !alpha; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x]) != 0) {
                    alpha = true;
                    break;
                }
        }
    }
    const int64_t maskAt = h.Stride() * h.Height;
    // Mask rows use 1 bit per pixel, padded to 4 bytes. For example, width 20 gives (20 + 31) / 32
    // * 4 = 4 bytes per row.
    const int64_t maskStride = ((int64_t(h.Width) + 31) / 32) * 4;
    const bool haveMask = rest.size() >= maskAt + maskStride * h.Height;
    // Without a complete mask, a 32-bit image with real alpha is still read; any other image is
    // refused.
    if (!haveMask && !alpha)
        Fail(QStringLiteral("mask cut short"));
    // With alpha the mask says nothing more.
    for (int y = 0; y < image.height() && !alpha; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // DIB rows are stored bottom-up unless TopDown, so the mask row for image row y is
        // mirrored the same way.
        const int stored = h.TopDown ? y : h.Height - 1 - y;
        const auto* mask =
            haveMask ? reinterpret_cast<const uint8_t*>(rest.data()) + maskAt + maskStride * stored : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            // Mask bits run from the most significant bit first. A set bit makes the pixel fully
            // transparent black, and a clear bit forces alpha to 255.
            const bool masked = mask && (mask[x >> 3] >> (7 - (x & 7))) & 1;
            row[x] = masked ? 0 : (row[x] | 0xFF000000u);
        }
    }
    return image;
}

QImage ReadIco(QByteArrayView file)
{
    const std::vector<TIcoEntry> entries = ReadIcoDirectory(file);
    return ReadIcoImage(file, entries[ChooseIcoImage(entries)]);
}

QByteArray WriteIco(const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        throw EWriteError(QStringLiteral("Icon cannot be written: it is empty"));
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int64_t maskStride = ((int64_t(w) + 31) / 32) * 4;
    QByteArray dib;
    AppendLE32(dib, 40);
    AppendLE32(dib, uint32_t(w));
    // The DIB height is twice the image's because it counts the colour rows and the mask rows
    // together, as ICO DIBs do.
    AppendLE32(dib, uint32_t(2 * h));
    AppendLE16(dib, 1);
    AppendLE16(dib, 32);
    AppendLE32(dib, BI_RGB);
    // The image size field is 4 bytes per pixel plus the mask. For example, 16x16 gives 1024 + 4 *
    // 16 = 1088.
    AppendLE32(dib, uint32_t(int64_t(w) * h * 4 + maskStride * h));
    AppendLE32(dib, 0);
    AppendLE32(dib, 0);
    AppendLE32(dib, 0);
    AppendLE32(dib, 0);
    QByteArray mask(qsizetype(maskStride * h), '\0');
    dib.reserve(dib.size() + qsizetype(int64_t(w) * h * 4) + mask.size());
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* m = reinterpret_cast<uint8_t*>(mask.data()) + maskStride * row;
        for (int x = 0; x < w; ++x) {
            const QRgb c = in[x];
            dib.append(char(qBlue(c)));
            dib.append(char(qGreen(c)));
            dib.append(char(qRed(c)));
            dib.append(char(qAlpha(c)));
            // Fully transparent pixels also get their mask bit set, so readers that ignore alpha
            // still leave them out.
            if (qAlpha(c) == 0)
                m[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    dib.append(mask);
    QByteArray out;
    AppendLE16(out, 0);
    AppendLE16(out, 1);
    AppendLE16(out, 1);
    out.append(char(w >= 256 ? 0 : w));
    out.append(char(h >= 256 ? 0 : h));
    out.append(char(0)); // colours: none below 8 bits
    out.append(char(0));
    AppendLE16(out, 1);
    AppendLE16(out, 32);
    AppendLE32(out, uint32_t(dib.size()));
    // The one image starts right after the 6-byte header and its single 16-byte entry, at offset
    // 22.
    AppendLE32(out, 6 + 16);
    out.append(dib);
    return out;
}

} // namespace varnex
