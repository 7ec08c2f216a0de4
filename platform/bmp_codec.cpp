/*
 * Decodes Windows BMP files and packed DIBs into QImage, and encodes QImage back into both forms.
 * Reading runs from ReadBmp or ReadPackedDib into ReadDibHeader, which checks the info header,
 * reads the bit-field masks and colour table, and records where they end in InfoSize. ReadDibBits
 * then picks ReadRle or ReadUncompressed, with TChannel widening masked channels to 8 bits.
 * Writing runs from WriteBmp into WritePackedDib, which converts to RGB32, builds or takes a
 * palette, finds indices through TPaletteLookup and packs rows plainly or through RleRow.
 * Malformed input throws EReadError through Fail; unwritable requests throw EWriteError through
 * FailWrite.
 */
#include "platform/bmp_codec.h"

#include "platform/graphic.h"
#include "platform/little_endian.h"

#include <QHash>
#include <bit>
#include <cstring>

namespace varnex {

namespace {

[[noreturn]] void Fail(const QString& reason) { throw EReadError(QStringLiteral("Invalid bitmap: %1").arg(reason)); }

// One channel of a bit-field mask: where it sits and how many bits it has.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // Shift is the index of the lowest set bit and Bits the width of the run above it. A zero mask
    // leaves both at 0, so Get reports the channel as absent. Example: 0x03E0 gives Shift 5, Bits
    // 5.
    explicit TChannel(uint32_t mask) : Mask(mask)
    {
        if (mask) {
            Shift = std::countr_zero(mask);
            Bits = std::popcount(mask >> Shift);
        }
    }
    // The channel's value widened to 8 bits by bit replication.
    int Get(uint32_t pixel, int absent) const
    {
        // A missing channel returns absent, which the callers pass as 0 for colours and 255 for
        // alpha. Channels of 8 bits or more keep their top 8 bits; narrower ones repeat their bits
        // until 8 are filled. Example: a 5-bit 16 (10000b) repeated twice is 1000010000b, which
        // shifted right by 2 gives 132; a 5-bit 31 gives 255.
        if (!Mask)
            return absent;
        uint32_t v = (pixel & Mask) >> Shift;
        if (Bits >= 8)
            return int(v >> (Bits - 8));
        uint32_t r = 0;
        int have = 0;
        while (have < 8) {
            r = (r << Bits) | v;
            have += Bits;
        }
        return int(r >> (have - 8));
    }
};

// A zero mask counts as contiguous, since it stands for an absent channel. Otherwise the mask is
// shifted down to bit 0 and must then be all ones. Example: 0x0FF0 becomes 0xFF, and 0xFF & 0x100
// is 0. By contrast 0x0F0F stays 0xF0F, and 0xF0F & 0xF10 is nonzero.
bool Contiguous(uint32_t mask)
{
    if (!mask)
        return true;
    uint32_t m = mask >> std::countr_zero(mask);
    return (m & (m + 1)) == 0;
}

} // namespace

bool IsBmp(QByteArrayView data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }

// Reads size fields at core-header offsets (12 bytes, 16-bit sizes) or info-header offsets (40
// bytes and up, signed 32-bit sizes). It checks that depth and compression match, then reads the
// masks and the colour table. Example: a 40-byte header at 8 bits with colours-used 0 gets 256
// four-byte entries, so InfoSize is 40 + 1024 = 1064.
TDibHeader ReadDibHeader(QByteArrayView data, bool heightHolds2)
{
    TDibHeader h;
    if (data.size() < 4)
        Fail(QStringLiteral("no header"));
    h.HeaderSize = LE32(data, 0);
    // Sizes 13 to 39 are refused. Every larger size is read as a 40-byte header, and its extra
    // fields are read only for masks.
    if (h.HeaderSize != 12 && h.HeaderSize < 40)
        Fail(QStringLiteral("unknown header size %1").arg(h.HeaderSize));
    // Keeps every fixed-offset read below inside data, since those reads go no further than offset
    // 40 or the header size.
    if (int64_t(h.HeaderSize) > data.size())
        Fail(QStringLiteral("header cut short"));
    int64_t width, height;
    int planes;
    if (h.HeaderSize == 12) {
        width = LE16(data, 4);
        height = LE16(data, 6);
        planes = LE16(data, 8);
        h.BitsPerPixel = LE16(data, 10);
    } else {
        width = int32_t(LE32(data, 4));
        height = int32_t(LE32(data, 8));
        planes = LE16(data, 12);
        h.BitsPerPixel = LE16(data, 14);
        h.Compression = LE32(data, 16);
        h.ImageSize = LE32(data, 20);
    }
    (void)planes; // some writers leave it 0; Windows does not look at it either
    // A negative height marks top-down rows. Holding it in int64_t keeps the negation of INT32_MIN
    // from overflowing.
    if (height < 0) {
        h.TopDown = true;
        height = -height;
    }
    // Example: an icon image recorded as 32 × 64 is read as 32 × 32.
    if (heightHolds2)
        height /= 2;
    switch (h.BitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: Fail(QStringLiteral("%1 bits per pixel").arg(h.BitsPerPixel));
    }
    switch (h.Compression) {
    case BI_RGB: break;
    case BI_RLE8:
        if (h.BitsPerPixel != 8)
            Fail(QStringLiteral("RLE8 with %1 bits per pixel").arg(h.BitsPerPixel));
        break;
    case BI_RLE4:
        if (h.BitsPerPixel != 4)
            Fail(QStringLiteral("RLE4 with %1 bits per pixel").arg(h.BitsPerPixel));
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (h.BitsPerPixel != 16 && h.BitsPerPixel != 32)
            Fail(QStringLiteral("bit fields with %1 bits per pixel").arg(h.BitsPerPixel));
        break;
    default: Fail(QStringLiteral("compression %1").arg(h.Compression));
    }
    // Checked after the sign flip and the halving, and before any pixel memory is sized from width
    // and height.
    CheckGraphicSize(width, height, "Invalid bitmap");
    h.Width = int32_t(width);
    h.Height = int32_t(height);

    int64_t at = h.HeaderSize;
    // Masks: in the header from 52 bytes on (alpha from 56), else after a
    // 40-byte header when the compression asks for them.
    if (h.BitsPerPixel == 16 && h.Compression == BI_RGB) {
        // Plain 16-bit pixels are 5-5-5 with the top bit unused. Plain 24- and 32-bit pixels are
        // blue, green, red bytes with no alpha, so Masks[3] stays 0.
        h.Masks[0] = 0x7C00;
        h.Masks[1] = 0x03E0;
        h.Masks[2] = 0x001F;
    } else if (h.BitsPerPixel >= 24 && h.Compression == BI_RGB) {
        h.Masks[0] = 0xFF0000;
        h.Masks[1] = 0x00FF00;
        h.Masks[2] = 0x0000FF;
    } else if (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) {
        // BI_ALPHABITFIELDS adds an alpha mask after the three colour masks.
        const int count = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
        // Headers of 52 bytes or more hold the masks themselves, so at does not move. After a
        // 40-byte header the masks follow it, and at steps past them.
        if (h.HeaderSize >= 52) {
            for (int i = 0; i < 3; ++i)
                h.Masks[i] = LE32(data, 40 + 4 * i);
            if (h.HeaderSize >= 56)
                h.Masks[3] = LE32(data, 52);
        } else {
            if (at + 4 * count > data.size())
                Fail(QStringLiteral("colour masks cut short"));
            for (int i = 0; i < count; ++i)
                h.Masks[i] = LE32(data, at + 4 * i);
            at += 4 * count;
        }
        // Each mask must be a single run of bits, and 16-bit masks must fit in the 16 bits read.
        // That way TChannel's shift and width describe each mask exactly.
        for (uint32_t m : h.Masks)
            if (!Contiguous(m) || (h.BitsPerPixel == 16 && m > 0xFFFF))
                Fail(QStringLiteral("colour mask %1").arg(m, 8, 16, QLatin1Char('0')));
    }

    // Colour table: RGBQUADs (RGBTRIPLEs after a core header).
    const int entrySize = h.HeaderSize == 12 ? 3 : 4;
    // The colours-used field at offset 32 exists only in headers of 40 bytes or more. Core headers
    // always carry a full table of 2^bits entries.
    int64_t colours = h.HeaderSize >= 40 ? int64_t(LE32(data, 32)) : 0;
    // Example: 4 bits allows at most 16 entries, and 0 means 16. Deeper pixels may still carry a
    // table of up to 256 entries; it is not read, but it is counted into InfoSize.
    if (h.BitsPerPixel <= 8) {
        const int64_t max = int64_t(1) << h.BitsPerPixel;
        if (colours == 0 || h.HeaderSize == 12)
            colours = max;
        if (colours > max)
            Fail(QStringLiteral("%1 colours for %2 bits per pixel").arg(colours).arg(h.BitsPerPixel));
    } else if (colours > 256) {
        Fail(QStringLiteral("%1 colours in the table").arg(colours));
    }
    if (at + colours * entrySize > data.size())
        Fail(QStringLiteral("colour table cut short"));
    if (h.BitsPerPixel <= 8) {
        h.Palette.reserve(colours);
        for (int64_t i = 0; i < colours; ++i) {
            const int64_t e = at + i * entrySize;
            // Entries are stored blue, green, red, so qRgb takes them in reverse.
            h.Palette.append(qRgb(uint8_t(data[e + 2]), uint8_t(data[e + 1]), uint8_t(data[e])));
        }
    }
    at += colours * entrySize;
    // InfoSize is where the pixel bits start when nothing else says so; ReadPackedDib slices
    // there.
    h.InfoSize = uint32_t(at);
    return h;
}

namespace {

QImage NewImage(const TDibHeader& h, bool alpha)
{
    // ARGB32 is used only when the caller found an alpha mask.
    QImage image(h.Width, h.Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A null image means the allocation failed; that is reported as a read error.
    if (image.isNull())
        Fail(QStringLiteral("no memory for %1 x %2 pixels").arg(h.Width).arg(h.Height));
    return image;
}

QRgb PaletteColor(const TDibHeader& h, uint32_t index)
{
    // Indices past the table read as opaque black, so the pixel loops need no bounds check.
    return index < uint32_t(h.Palette.size()) ? h.Palette[index] : qRgb(0, 0, 0);
}

QImage ReadUncompressed(const TDibHeader& h, QByteArrayView bits)
{
    // Rows are read from bits at multiples of the stride.
    const int64_t stride = h.Stride();
    // The last row may come without its padding.
    const int64_t need = stride * (h.Height - 1) + (int64_t(h.Width) * h.BitsPerPixel + 7) / 8;
    if (bits.size() < need)
        Fail(QStringLiteral("pixel data cut short (%1 of %2 bytes)").arg(bits.size()).arg(need));
    const bool alpha = h.BitsPerPixel >= 16 && h.Masks[3] != 0;
    QImage image = NewImage(h, alpha);
    const TChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]), a(h.Masks[3]);
    // A full 256-entry table lets any 1-, 4- or 8-bit index be used directly.
    QRgb colours[256];
    for (uint32_t i = 0; i < 256; ++i)
        colours[i] = PaletteColor(h, i);
    const auto* src = reinterpret_cast<const uint8_t*>(bits.data());
    for (int y = 0; y < h.Height; ++y) {
        // Image row y comes from stored row y when top-down, else from stored row Height-1-y.
        const uint8_t* row = src + stride * (h.TopDown ? y : h.Height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (h.BitsPerPixel) {
        case 1:
            for (int x = 0; x < h.Width; ++x)
                out[x] = colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < h.Width; ++x)
                out[x] = colours[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
            break;
        case 8:
            for (int x = 0; x < h.Width; ++x)
                out[x] = colours[row[x]];
            break;
        case 16:
            for (int x = 0; x < h.Width; ++x) {
                // Each pixel is a little-endian word split by the masks; a missing alpha mask
                // yields 255.
                const uint32_t p = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
                out[x] = qRgba(r.Get(p, 0), g.Get(p, 0), b.Get(p, 0), a.Get(p, 255));
            }
            break;
        case 24:
            for (int x = 0; x < h.Width; ++x)
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        case 32:
            for (int x = 0; x < h.Width; ++x) {
                const uint8_t* q = row + 4 * x;
                const uint32_t p = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
                out[x] = qRgba(r.Get(p, 0), g.Get(p, 0), b.Get(p, 0), a.Get(p, 255));
            }
            break;
        }
    }
    return image;
}

// Reads RLE8 or RLE4 data as pairs of bytes. A nonzero first byte is a run; a zero first byte is
// an escape (end of line, end of bitmap, move, or absolute pixels). Pixels go straight into the
// image buffer through row(). Runs and absolute pixels are clipped to the row width. Decoding
// stops at end of bitmap or when y reaches the height, and data running out before then fails.
QImage ReadRle(const TDibHeader& h, QByteArrayView bits)
{
    const bool four = h.Compression == BI_RLE4;
    QRgb colours[256];
    for (uint32_t i = 0; i < 256; ++i)
        colours[i] = PaletteColor(h, i);
    // Pixels the data never sets keep the first colour of the table.
    QImage image = NewImage(h, false);
    image.fill(colours[0]);
    uchar* const first = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const auto* d = reinterpret_cast<const uint8_t*>(bits.data());
    const int64_t n = bits.size();
    const int64_t width = h.Width;
    int64_t i = 0;
    int64_t x = 0, y = 0; // y counts rows as stored (bottom-up unless TopDown)
    // row() maps the stored row y to its image row. out is refreshed only while y is in range, and
    // the loop ends as soon as y reaches the height.
    auto row = [&]() {
        const int64_t r = h.TopDown ? y : h.Height - 1 - y;
        return reinterpret_cast<QRgb*>(first + bytesPerLine * r);
    };
    QRgb* out = row();
    while (y < h.Height) {
        if (i + 2 > n)
            Fail(QStringLiteral("RLE data cut short"));
        const uint8_t count = d[i], value = d[i + 1];
        i += 2;
        if (count > 0) {
            // count pixels of one value (RLE4: of two values in turn); what
            // lies beyond the row is dropped.
            const int64_t k = std::min<int64_t>(count, std::max<int64_t>(0, width - x));
            if (!four) {
                std::fill_n(out + x, k, colours[value]);
            } else {
                // The high nibble is the first pixel, and the two colours alternate. Example:
                // count 5 of value 0x12 paints 1, 2, 1, 2, 1.
                const QRgb pair[2] = {colours[value >> 4], colours[value & 0xF]};
                for (int64_t m = 0; m < k; ++m)
                    out[x + m] = pair[m & 1];
            }
            x += k;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            // Without this check, row() would point past the last scan line after the final end of
            // line.
            if (y < h.Height)
                out = row();
            break;
        case 1: // end of bitmap
            return image;
        case 2: // move
            if (i + 2 > n)
                Fail(QStringLiteral("RLE data cut short"));
            // The move offsets are unsigned bytes, so the position only advances. An x beyond the
            // width makes later runs clip to nothing.
            x += d[i];
            y += d[i + 1];
            i += 2;
            if (y < h.Height)
                out = row();
            break;
        default: { // value pixels as they are, padded to a 16-bit boundary
            // RLE4 packs two pixels per byte, rounded up.
            const int64_t bytes = four ? (value + 1) / 2 : value;
            if (i + bytes > n)
                Fail(QStringLiteral("RLE data cut short"));
            const int64_t k = std::min<int64_t>(value, std::max<int64_t>(0, width - x));
            for (int64_t m = 0; m < k; ++m)
                out[x + m] = colours[four ? ((m & 1) ? d[i + m / 2] & 0xF : d[i + m / 2] >> 4) : d[i + m]];
            x += k;
            // Example: an RLE4 absolute count of 5 takes 3 bytes plus 1 pad byte, so i advances by
            // 4.
            i += bytes + (bytes & 1);
            break;
        }
        }
    }
    // Reached when the rows run out without an end-of-bitmap escape; the image is still returned.
    return image;
}

} // namespace

// RLE types go to ReadRle. BI_RGB and both bit-field types go to ReadUncompressed, which works
// from the masks ReadDibHeader set.
QImage ReadDibBits(const TDibHeader& header, QByteArrayView bits)
{
    if (header.Compression == BI_RLE8 || header.Compression == BI_RLE4)
        return ReadRle(header, bits);
    return ReadUncompressed(header, bits);
}

TBmpImage ReadPackedDib(QByteArrayView data)
{
    // A packed DIB has no file header, so its bits start at InfoSize.
    const TDibHeader h = ReadDibHeader(data);
    TBmpImage result;
    result.Image = ReadDibBits(h, data.sliced(h.InfoSize));
    result.BitsPerPixel = h.BitsPerPixel;
    result.Palette = h.Palette;
    return result;
}

TBmpImage ReadBmp(QByteArrayView file)
{
    // 14 bytes of file header plus the smallest, 12-byte core info header.
    if (file.size() < 14 + 12)
        Fail(QStringLiteral("file too short"));
    if (!IsBmp(file))
        Fail(QStringLiteral("no BMP signature"));
    // This offset, stored at file offset 10, counts from the start of the file; hence the minus 14
    // below.
    const uint32_t offBits = LE32(file, 10);
    const QByteArrayView dib = file.sliced(14);
    const TDibHeader h = ReadDibHeader(dib);
    // The bits start where the file header says; a nonsense offset (some
    // writers leave 0) falls back to right after the colour table.
    int64_t start = int64_t(offBits) - 14;
    if (start < int64_t(h.HeaderSize) || start > dib.size())
        start = h.InfoSize;
    QByteArrayView bits = dib.sliced(start);
    // For RLE, a positive image size shorter than the remaining data trims the bits, so trailing
    // bytes are not read as codes.
    if ((h.Compression == BI_RLE8 || h.Compression == BI_RLE4) && h.ImageSize > 0 && int64_t(h.ImageSize) < bits.size())
        bits = bits.first(h.ImageSize);
    TBmpImage result;
    result.Image = ReadDibBits(h, bits);
    result.BitsPerPixel = h.BitsPerPixel;
    result.Palette = h.Palette;
    return result;
}

// ---------------------------------------------------------------- writing

namespace {

[[noreturn]] void FailWrite(const QString& reason)
{
    throw EWriteError(QStringLiteral("Bitmap cannot be written: %1").arg(reason));
}

// Colour to palette index, with the last colour found kept aside: pictures
// run in long stretches of one colour.
class TPaletteLookup {
public:
    // Alpha is forced to opaque, so colours that differ only in alpha share one entry. A second
    // Add for the same colour overwrites its index.
    void Add(QRgb c, int index) { FMap.insert(c | 0xFF000000u, index); }
    // -1 when the colour has no entry.
    int Find(QRgb c)
    {
        c |= 0xFF000000u;
        // FLastIndex −1 marks an empty cache, so colour 0 cannot match before the first hit.
        if (FLastIndex >= 0 && c == FLastColour)
            return FLastIndex;
        auto it = FMap.constFind(c);
        if (it == FMap.cend())
            return -1;
        FLastColour = c;
        FLastIndex = *it;
        return FLastIndex;
    }

private:
    QHash<QRgb, int> FMap;
    QRgb FLastColour = 0;
    int FLastIndex = -1;
};

// Collects distinct opaque colours in order of first appearance, top row first, left to right. It
// fails once more than 2^bits colours are needed; at 1 bit, a third colour throws.
QList<QRgb> MakePalette(const QImage& image, int bits)
{
    const int max = 1 << bits;
    QList<QRgb> palette;
    TPaletteLookup seen;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (seen.Find(c) >= 0)
                continue;
            if (palette.size() == max)
                FailWrite(QStringLiteral("more than %1 colours for %2 bits per pixel").arg(max).arg(bits));
            seen.Add(c, int(palette.size()));
            palette.append(c);
        }
    }
    // An image with no pixels still gets one entry.
    if (palette.isEmpty())
        palette.append(qRgb(0, 0, 0));
    return palette;
}

// Row indices into the palette.
// Row y as indices into the palette, in idx (one per pixel).
void Indices(const QImage& image, int y, TPaletteLookup& lookup, std::vector<uint8_t>& idx)
{
    // idx holds uint8_t, enough for the at most 256 entries WritePackedDib allows. The lookup's
    // cache speeds up runs of one colour.
    idx.resize(size_t(image.width()));
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        const int index = lookup.Find(row[x]);
        if (index < 0)
            FailWrite(QStringLiteral("a colour without a palette entry"));
        idx[size_t(x)] = uint8_t(index);
    }
}

uint16_t To555(QRgb c)
{
    // Rounds to the nearest 5-bit value. Example: 255 gives (7905+127)/255 = 31, and 128 gives
    // 4095/255 = 16.
    auto five = [](int v) { return uint16_t((v * 31 + 127) / 255); };
    return uint16_t(five(qRed(c)) << 10 | five(qGreen(c)) << 5 | five(qBlue(c)));
}

// Widens with the same bit replication the reader uses, so this is the colour a reader gets back.
// Example: 16 returns as 132.
QRgb From555(uint16_t p)
{
    const TChannel r(0x7C00), g(0x03E0), b(0x001F);
    return qRgb(r.Get(p, 0), g.Get(p, 0), b.Get(p, 0));
}

// Appends one row of indices as RLE codes; the caller adds the end-of-line escape. Runs of three
// or more equal values (RLE4: alternating pairs) become encoded runs, as does any run that reaches
// the row end. Other pixels are gathered into absolute mode, up to 255 of them, until a triple
// begins.
void RleRow(QByteArray& out, const std::vector<uint8_t>& idx, bool four)
{
    const size_t n = idx.size();
    size_t x = 0;
    while (x < n) {
        // A run of one value (RLE4: of one pair of alternating values).
        size_t run = 1;
        if (four) {
            // idx[x + (run & 1)] compares even offsets with the first value and odd offsets with
            // the second. Example: 1, 2, 1, 2 is one run of 4.
            while (x + run < n && run < 255 && idx[x + run] == idx[x + (run & 1)])
                ++run;
        } else {
            while (x + run < n && run < 255 && idx[x + run] == idx[x])
                ++run;
        }
        // Escape counts 0, 1 and 2 are reserved, so absolute mode needs at least 3 pixels; shorter
        // pieces become runs here or below.
        if (run >= 3 || x + run == n) {
            out.append(char(run));
            out.append(four ? char(idx[x] << 4 | (run > 1 ? idx[x + 1] : 0)) : char(idx[x]));
            x += run;
            continue;
        }
        // Pixels as they are, up to where the next run of three starts.
        size_t lit = run;
        while (x + lit < n && lit < 255) {
            const size_t p = x + lit;
            if (p + 2 < n && idx[p] == idx[p + 1] && idx[p] == idx[p + 2] && (!four || idx[p] == idx[p + 2]))
                break;
            ++lit;
        }
        // With 1 or 2 pixels, a pair run reproduces them exactly. Example: 3, 7 becomes count 2
        // with byte 0x37.
        if (lit < 3 && four) { // too short for absolute mode: a run of the two
            out.append(char(lit));
            out.append(char(idx[x] << 4 | (lit > 1 ? idx[x + 1] : 0)));
            x += lit;
            continue;
        }
        if (lit < 3) { // too short for absolute mode: single-pixel runs
            for (size_t k = 0; k < lit; ++k) {
                out.append(char(1));
                out.append(four ? char(idx[x + k] << 4) : char(idx[x + k]));
            }
            x += lit;
            continue;
        }
        // Absolute mode writes 0, the count, and the packed pixels. A zero byte follows when the
        // pixel bytes are odd, so the next code starts on a 16-bit boundary.
        out.append(char(0));
        out.append(char(lit));
        int bytes = 0;
        if (four) {
            for (size_t k = 0; k < lit; k += 2, ++bytes)
                out.append(char(idx[x + k] << 4 | (k + 1 < lit ? idx[x + k + 1] : 0)));
        } else {
            for (size_t k = 0; k < lit; ++k, ++bytes)
                out.append(char(idx[x + k]));
        }
        if (bytes & 1)
            out.append(char(0));
        x += lit;
    }
}

} // namespace

// Converts to RGB32 first, so every source format is compared as opaque 32-bit colours. Returns
// false at the first pixel without an entry.
bool ImageFitsPalette(const QImage& source, const QList<QRgb>& palette)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    TPaletteLookup lookup;
    for (int i = 0; i < palette.size(); ++i)
        lookup.Add(palette[i], i);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (lookup.Find(row[x]) < 0)
                return false;
    }
    return true;
}

// True only when each pixel survives the 5-5-5 round trip: 255 does, 128 does not, since it
// returns as 132.
bool ImageFits555(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (From555(To555(row[x])) != (row[x] | 0xFF000000u))
                return false;
    }
    return true;
}

// Checks the depth and the image, fixes the palette and lookup for indexed depths, and packs the
// pixel bytes. It then writes the 40-byte header and the colour table before them. The header's
// image size is the length of the packed or RLE bytes.
QByteArray WritePackedDib(const QImage& source, const TBmpWriteOptions& options)
{
    const int bits = options.BitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        FailWrite(QStringLiteral("%1 bits per pixel").arg(bits));
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        FailWrite(QStringLiteral("no pixels"));
    // Rle is honoured only for 4 and 8 bits; other depths are written as BI_RGB.
    const bool rle = options.Rle && (bits == 4 || bits == 8);
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();

    QList<QRgb> palette;
    TPaletteLookup lookup;
    if (bits <= 8) {
        // A caller's palette may be shorter than 2^bits; the colours-used field then records its
        // size.
        palette = options.Palette.isEmpty() ? MakePalette(image, bits) : options.Palette;
        if (palette.size() > (1 << bits))
            FailWrite(QStringLiteral("%1 colours for %2 bits per pixel").arg(palette.size()).arg(bits));
        // Added from last to first, so when a colour appears twice, the lowest index is the one
        // kept.
        for (int i = int(palette.size()) - 1; i >= 0; --i)
            lookup.Add(palette[i], i);
    }

    QByteArray pixels;
    std::vector<uint8_t> idx;
    // Rows are padded to 4 bytes. Example: width 3 at 4 bits is 12 bits, so the stride is 4.
    const int64_t stride = ((int64_t(w) * bits + 31) / 32) * 4;
    if (rle) {
        // RLE rows are always written bottom-up, matching the positive height written below.
        for (int row = 0; row < h; ++row) {
            Indices(image, h - 1 - row, lookup, idx);
            RleRow(pixels, idx, bits == 4);
            pixels.append(char(0));
            pixels.append(char(row + 1 < h ? 0 : 1)); // end of line; end of bitmap after the last
        }
    } else {
        // The zero fill matters: 1- and 4-bit packing ORs bits into bytes, and the row padding
        // stays 0.
        pixels = QByteArray(qsizetype(stride * h), '\0');
        for (int row = 0; row < h; ++row) {
            const int y = options.TopDown ? row : h - 1 - row;
            auto* out = reinterpret_cast<uint8_t*>(pixels.data()) + stride * row;
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            if (bits <= 8) {
                Indices(image, y, lookup, idx);
                for (int x = 0; x < w; ++x) {
                    if (bits == 8)
                        out[x] = idx[size_t(x)];
                    else if (bits == 4)
                        out[x >> 1] |= uint8_t(idx[size_t(x)] << ((x & 1) ? 0 : 4));
                    else
                        out[x >> 3] |= uint8_t(idx[size_t(x)] << (7 - (x & 7)));
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    const QRgb c = in[x];
                    if (bits == 16) {
                        const uint16_t p = To555(c);
                        out[2 * x] = uint8_t(p);
                        out[2 * x + 1] = uint8_t(p >> 8);
                    } else {
                        // 24 and 32 bits store blue, green, red; at 32 bits the fourth byte keeps
                        // the 0 from the fill.
                        uint8_t* q = out + (bits / 8) * x;
                        q[0] = uint8_t(qBlue(c));
                        q[1] = uint8_t(qGreen(c));
                        q[2] = uint8_t(qRed(c));
                    }
                }
            }
        }
    }

    QByteArray out;
    AppendLE32(out, 40);
    AppendLE32(out, uint32_t(w));
    // A negative height marks top-down rows; RLE output is never top-down.
    AppendLE32(out, uint32_t(options.TopDown && !rle ? -h : h));
    AppendLE16(out, 1);
    AppendLE16(out, uint16_t(bits));
    AppendLE32(out, rle ? (bits == 8 ? BI_RLE8 : BI_RLE4) : BI_RGB);
    AppendLE32(out, uint32_t(pixels.size()));
    AppendLE32(out, 3780); // 96 pixels per inch
    AppendLE32(out, 3780);
    // Colours used equals the palette size. It is 0 for deeper pixels, where no table is written.
    AppendLE32(out, uint32_t(palette.size()));
    AppendLE32(out, 0);
    for (QRgb c : palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    out.append(pixels);
    return out;
}

QByteArray WriteBmp(const QImage& image, const TBmpWriteOptions& options)
{
    const QByteArray dib = WritePackedDib(image, options);
    // The bits follow the file header, the info header and the colour table. The table's size is
    // read back from the colours-used field at offset 32 of the DIB.
    const uint32_t offBits = 14 + 40 + LE32(dib, 32) * 4;
    QByteArray out;
    out.reserve(14 + dib.size());
    out.append("BM", 2);
    // File size, then a zero 32-bit write filling both reserved 16-bit words, then the bits
    // offset.
    AppendLE32(out, uint32_t(14 + dib.size()));
    AppendLE32(out, 0);
    AppendLE32(out, offBits);
    out.append(dib);
    return out;
}

} // namespace varnex
