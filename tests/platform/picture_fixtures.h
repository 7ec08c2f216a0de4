#pragma once

// Pictures and byte helpers shared by the picture format tests.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace varnex::test {

// An odd-sized picture (rows need padding at every depth) drawn from the
// first `colours` entries of a fixed palette: runs, stripes and single pixels,
// so RLE writes both runs and literal stretches.
inline QList<QRgb> FixturePalette(int colours)
{
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette.append(qRgb((i * 97 + 13) & 0xFF, (i * 53 + 200) & 0xFF, (i * 31 + 7) & 0xFF));
    return palette;
}

inline QImage FixtureImage(int colours, int width = 37, int height = 13)
{
    const QList<QRgb> palette = FixturePalette(colours);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int i;
            if (x < 9)
                i = y; // runs down the left
            else if (x < 20)
                i = (x * 7 + y * 3) % 5; // literal stretches
            else
                i = (x / 6 + y) % 3 + (x % 11 == 0 ? 1 : 0);
            image.setPixel(x, y, palette[i % colours]);
        }
    return image;
}

// Any colours (24 and 32 bits).
inline QImage FullColourImage(int width = 37, int height = 13)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 19) & 0xFF, (x * y * 3) & 0xFF));
    return image;
}

// A smooth picture that JPEG keeps close.
inline QImage SmoothImage(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// First differing pixel as text, or empty when the pictures are the same
// (size, and colour including alpha when both have it).
inline std::string ImageDifference(const QImage& a, const QImage& b, int tolerance = 0)
{
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    const bool alpha = a.hasAlphaChannel() && b.hasAlphaChannel();
    const QImage ca = a.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QImage cb = b.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = ca.pixel(x, y), q = cb.pixel(x, y);
            if (alpha && qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > tolerance) {
                char text[120];
                std::snprintf(text, sizeof text, "pixel (%d, %d): %08x and %08x", x, y, p, q);
                return text;
            }
        }
    return {};
}

// Little-endian byte builders for hand-made files.
inline void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

inline void Put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

inline void Patch32(QByteArray& out, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace varnex::test
