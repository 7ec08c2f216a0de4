#include "platform/ico_codec.h"

#include "picture_fixtures.h"
#include "platform/bmp_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// An ARGB picture with opaque, half-transparent and fully transparent pixels.
QImage AlphaImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 5) & 0xFF, (y * 3) & 0xFF, 90, (x + y) % 3 == 0 ? 0 : (x % 2 ? 255 : 128)));
    return image;
}

// The DIB of an icon image: the picture at the depth, its height doubled, and
// an AND mask that hides the pixels of `hidden`.
QByteArray IconDib(const QImage& image, int bits, QRgb hidden)
{
    QByteArray dib = WritePackedDib(image, {bits, {}, false, false});
    Patch32(dib, 8, uint32_t(2 * image.height()));
    const int stride = ((image.width() + 31) / 32) * 4;
    QByteArray mask(stride * image.height(), '\0');
    for (int row = 0; row < image.height(); ++row)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, image.height() - 1 - row) | 0xFF000000u) == (hidden | 0xFF000000u))
                mask[row * stride + x / 8] = char(mask[row * stride + x / 8] | (0x80 >> (x % 8)));
    return dib + mask;
}

QByteArray IconFile(const std::vector<QByteArray>& images, const std::vector<std::pair<int, int>>& dirSizes)
{
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.append(char(dirSizes[i].first));
        out.append(char(dirSizes[i].second));
        out.append(char(0));
        out.append(char(0));
        Put16(out, 1);
        Put16(out, 0);
        Put32(out, uint32_t(images[i].size()));
        Put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

QImage QtRead(QByteArray bytes, const char* format)
{
    QBuffer buffer(&bytes);
    return QImageReader(&buffer, format).read();
}

TEST(IcoCodec, WrittenIconReadsBackWithAlphaInOursAndInQt)
{
    const QImage image = AlphaImage(24, 20);
    const QByteArray file = WriteIco(image);
    EXPECT_EQ(ImageDifference(ReadIco(file), image), "");
    // Qt keeps alpha pictures premultiplied: half-transparent colours come
    // back rounded by a level.
    EXPECT_EQ(ImageDifference(QtRead(file, "ico"), image, 1), "");
}

TEST(IcoCodec, IconsOf256PixelsAndMoreKeepTheirFullSize)
{
    const QImage image = AlphaImage(300, 260);
    const QByteArray file = WriteIco(image);
    EXPECT_EQ(file[6], '\0'); // the one-byte sizes say 256 and more as 0
    EXPECT_EQ(file[7], '\0');
    EXPECT_EQ(ImageDifference(ReadIco(file), image), "");
}

TEST(IcoCodec, ShowsTheLargestDeepestImageWithItsMask)
{
    const QImage small = FixtureImage(16, 16, 16);
    const QImage big = FixtureImage(16, 32, 32);
    const QRgb hidden = FixturePalette(16)[0];
    const QByteArray file =
        IconFile({IconDib(small, 4, hidden), IconDib(big, 4, hidden), IconDib(big, 8, hidden), IconDib(big, 4, hidden)},
            {{16, 16}, {32, 32}, {32, 32}, {32, 32}});
    const std::vector<TIcoEntry> entries = ReadIcoDirectory(file);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(ChooseIcoImage(entries), 2u);

    const QImage shown = ReadIco(file);
    ASSERT_EQ(shown.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb want = (big.pixel(x, y) | 0xFF000000u) == (hidden | 0xFF000000u) ? 0u : big.pixel(x, y);
            ASSERT_EQ(shown.pixel(x, y), want) << x << "," << y;
        }
}

TEST(IcoCodec, IconsWrittenByQtRead)
{
    const QImage image = AlphaImage(32, 32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QImageWriter(&buffer, "ico").write(image));
    EXPECT_EQ(ImageDifference(ReadIco(bytes), QtRead(bytes, "ico"), 1), ""); // premultiplied in Qt
}

TEST(IcoCodec, PngImagesInsideAnIconRead)
{
    const QImage image = AlphaImage(40, 30);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));
    const QByteArray file = IconFile({IconDib(FixtureImage(2, 16, 16), 1, 0), png}, {{16, 16}, {40, 30}});
    EXPECT_EQ(ImageDifference(ReadIco(file), image), "");

    // A chunk announcing more bytes than the image has is refused before the
    // PNG library allocates them (it asked for 1.5 GB for a 1 KB icon). Cut
    // the PNG inside its image data, or cut off its end chunk: refused too.
    const qsizetype idat = png.indexOf("IDAT") - 4;
    QByteArray bad = png;
    bad[idat] = char(0x5D);
    const QByteArray cuts[] = {bad, png.first(idat + 20), png.first(png.size() - 12)};
    for (const QByteArray& cut : cuts) {
        const QByteArray badFile = IconFile({cut}, {{40, 30}});
        EXPECT_THROW(ReadIcoDirectory(badFile), EReadError);
        EXPECT_THROW(ReadIco(badFile), EReadError);
    }
}

TEST(IcoCodec, BadFilesRaiseReadError)
{
    const QByteArray good =
        IconFile({IconDib(FixtureImage(16, 16, 16), 4, 0), IconDib(FixtureImage(200, 8, 8), 8, 0)}, {{16, 16}, {8, 8}});
    ASSERT_NO_THROW(ReadIco(good));
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(ReadIco(QByteArrayView(good).first(n)), EReadError) << "cut at " << n;

    auto patched = [&](int at, uint32_t v, int bytes) {
        QByteArray f = good;
        for (int i = 0; i < bytes; ++i)
            f[at + i] = char((v >> (8 * i)) & 0xFF);
        return f;
    };
    const QByteArray bad[] = {
        patched(2, 2, 2),               // a cursor file
        patched(4, 0, 2),               // no images
        patched(4, 5000, 2),            // more entries than the file holds
        patched(6 + 12, 0x7FFFFFF0, 4), // first image far beyond the end
        patched(6 + 8, 0xFFFFFFFF, 4),  // first image size beyond the end
        patched(6 + 16 + 8, 0, 4),      // second image without bytes
        patched(38 + 4, 0x7FFFFFFF, 4), // first image 2^31 wide
    };
    for (const QByteArray& file : bad)
        EXPECT_THROW(ReadIco(file), EReadError);
}

} // namespace
