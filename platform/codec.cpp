/*
 * Converts between Windows-1251 bytes and QString through a built-in table, and decodes text files
 * by choosing UTF-8 or Windows-1251 for each line. Bytes below 0x80 map to themselves, bytes
 * 0xC0..0xFF map to a contiguous run starting at U+0410, and bytes 0x80..0xBF map through kHigh.
 * DecodeText splits the text at line ends and hands each line to DecodeTextLine, which picks the
 * encoding with IsValidUtf8.
 */
#include "platform/codec.h"

#include <QStringDecoder>

#include <array>

namespace varnex {
namespace {

// Upper half of Windows-1251: bytes 0x80..0xBF (0xC0..0xFF are U+0410..U+044F).
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// The inverse of Cp1251ToChar: U+0410 gives 0xC0 and U+044F gives 0xFF. It returns -1 for a
// character the code page lacks, after a linear search of the 64 upper-half entries.
int EncodeChar(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F)
        return 0xC0 + (c - 0x0410);
    for (int i = 0; i < 64; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QChar Cp1251ToChar(unsigned char byte)
{
    if (byte < 0x80)
        return QChar(byte);
    if (byte >= 0xC0)
        return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(kHigh[byte - 0x80]);
}

QString DecodeCp1251(QByteArrayView bytes)
{
    QString out;
    // Each byte yields exactly one UTF-16 unit, so the string is sized once and filled in place.
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = Cp1251ToChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray EncodeCp1251(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = EncodeChar(ch.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // Lead bytes 0xC0 and 0xC1 are refused because they could only start overlong two-byte
        // forms. Lead bytes above 0xF4 would start code points beyond U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // end - p counts the lead byte too, so a value of extra or less means the sequence is cut
        // short at the end of the input.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms; for example, E0 80 80 decodes to 0, which
        // is below 0x800. It also rejects UTF-16 surrogates and values above U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QString DecodeTextLine(QByteArrayView line)
{
    // A pure ASCII line is valid UTF-8, so it takes the UTF-8 path.
    if (!IsValidUtf8(line))
        return DecodeCp1251(line);
    // QString::fromUtf8 would drop a leading U+FEFF: here it is the line's own.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(line);
}

QString DecodeText(QByteArrayView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    if (text.startsWith("\xEF\xBB\xBF"))
        start = 3; // UTF-8 byte order mark
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        // Each line is decoded on its own, so a file that mixes UTF-8 and Windows-1251 lines reads
        // correctly.
        out += DecodeTextLine(text.sliced(start, end - start));
        // Keep the line end as it stands (CR, LF or CR LF).
        qsizetype next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        // Line-end bytes are ASCII and are copied as they are. A lone LF followed by CR leaves the
        // CR to end an empty line on the next pass.
        for (qsizetype i = end; i < next; ++i)
            out += QChar(text[i]);
        start = next;
    }
    return out;
}

} // namespace varnex
