/*
 * Tests the BMP codec against itself and against Qt's reader. Fixture images are written at each
 * depth with WriteBmp, read back with ReadBmp and with QImageReader, and their pixels compared.
 * Files that Qt writes must read with Qt's pixels. Headers and RLE streams built byte by byte with
 * FileOf and InfoHeader check the decoding rules, and truncated or malformed files must raise
 * EReadError while unwritable images raise EWriteError.
 */
#include "platform/bmp_codec.h"

#include "picture_fixtures.h"
#include "platform/graphic.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// One write-and-read case: Name becomes the test's name, and Bits, Rle and TopDown are copied into
// the TBmpWriteOptions.
struct TBmpCase {
    const char* Name;
    int Bits;
    bool Rle;
    bool TopDown;
    // Largest channel difference when Qt reads the file: our reader widens
    // 5-bit channels by bit replication (31 -> 255, white stays white), Qt
    // by a shift (31 -> 248).
    int QtTolerance;
};

// Indexed depths get a FixtureImage whose argument stays within that depth's palette size (2, 16,
// 256); 24 and 32 bits take every colour of FullColourImage.
QImage ImageFor(const TBmpCase& c)
{
    switch (c.Bits) {
    case 1: return FixtureImage(2);
    case 4: return FixtureImage(16);
    case 8: return FixtureImage(200);
    case 16: {
        // Only colours that 5 bits a channel hold.
        QImage image = FullColourImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Keeps the top 5 bits and replicates them into the low 3, the value a 5-bit round
                // trip through our codec gives back: 200 -> 25 -> 200 | 6 = 206, and 255 -> 31 ->
                // 255.
                auto five = [](int v) {
                    v = v >> 3;
                    return (v << 3) | (v >> 2);
                };
                image.setPixel(x, y, qRgb(five(qRed(p)), five(qGreen(p)), five(qBlue(p))));
            }
        return image;
    }
    default: return FullColourImage();
    }
}

QImage QtRead(const QByteArray& bytes, const char* format)
{
    // QBuffer needs a mutable byte array, so the const input is copied first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, format);
    return reader.read();
}

class BmpWriteRead : public testing::TestWithParam<TBmpCase> {};

TEST_P(BmpWriteRead, ReadsBackPixelIdenticalInOursAndInQt)
{
    const TBmpCase& c = GetParam();
    const QImage image = ImageFor(c);
    TBmpWriteOptions options;
    options.BitsPerPixel = c.Bits;
    options.Rle = c.Rle;
    options.TopDown = c.TopDown;
    const QByteArray file = WriteBmp(image, options);

    const TBmpImage back = ReadBmp(file);
    EXPECT_EQ(back.BitsPerPixel, c.Bits);
    EXPECT_EQ(ImageDifference(back.Image, image), "");
    // Only indexed depths carry a palette: at most 1 << Bits entries (2, 16 or 256), and it must
    // hold every colour of the image.
    if (c.Bits <= 8) {
        EXPECT_LE(back.Palette.size(), 1 << c.Bits);
        EXPECT_TRUE(ImageFitsPalette(image, back.Palette));
    }

    const QImage qt = QtRead(file, "bmp");
    ASSERT_FALSE(qt.isNull()) << "Qt cannot read the file";
    EXPECT_EQ(ImageDifference(qt, image, c.QtTolerance), "");

    if (c.Rle && c.Bits == 8) { // the runs of the fixture make the file smaller than the plain one
        // The braces fill TBmpWriteOptions in order: same depth, no palette, no RLE, bottom-up.
        EXPECT_LT(file.size(), WriteBmp(image, {c.Bits, {}, false, false}).size());
    }
}

// Bits16 is the only case with a tolerance: 7 is the gap between 255 and 248.
const TBmpCase BmpCases[] = {
    {"Mono", 1, false, false, 0},
    {"MonoTopDown", 1, false, true, 0},
    {"Bits4", 4, false, false, 0},
    {"Rle4", 4, true, false, 0},
    {"Bits8", 8, false, false, 0},
    {"Rle8", 8, true, false, 0},
    {"Bits8TopDown", 8, false, true, 0},
    {"Bits16", 16, false, false, 7},
    {"Bits24", 24, false, false, 0},
    {"Bits24TopDown", 24, false, true, 0},
    {"Bits32", 32, false, false, 0},
};

// Names instances after TBmpCase::Name, for example Formats/BmpWriteRead.Rle8.
INSTANTIATE_TEST_SUITE_P(Formats, BmpWriteRead, testing::ValuesIn(BmpCases),
    [](const testing::TestParamInfo<TBmpCase>& info) { return std::string(info.param.Name); });

TEST(BmpRead, FilesWrittenByQtReadWithQtsPixels)
{
    // The mono and indexed conversions make Qt write 1- and 8-bit files; our result must match
    // both Qt's reading and the source picture.
    QImage mono = FixtureImage(2).convertToFormat(QImage::Format_Mono);
    QImage indexed = FixtureImage(200).convertToFormat(QImage::Format_Indexed8);
    const QImage pictures[] = {FullColourImage(), mono, indexed, SmoothImage()};
    for (const QImage& picture : pictures) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(picture));
        const TBmpImage ours = ReadBmp(bytes);
        EXPECT_EQ(ImageDifference(ours.Image, QtRead(bytes, "bmp")), "") << "format " << picture.format();
        EXPECT_EQ(ImageDifference(ours.Image, picture), "") << "format " << picture.format();
    }
}

// A BMP file around a header and data made by hand.
QByteArray FileOf(const QByteArray& dib, uint32_t bitsOffset)
{
    // The 14-byte file header: signature, total size, four reserved zero bytes, then the offset of
    // the pixel data, which callers give as 14 + header + colour table.
    QByteArray file("BM");
    Put32(file, uint32_t(14 + dib.size()));
    Put32(file, 0);
    Put32(file, bitsOffset);
    return file + dib;
}

QByteArray InfoHeader(
    int32_t width, int32_t height, int bits, uint32_t compression, uint32_t colours, uint32_t size = 40)
{
    // Size, width, height, planes, bits, compression, image size, two resolutions, colours used
    // and colours important add up to 40 bytes; the resize pads larger headers with zeros so masks
    // can be patched in.
    QByteArray h;
    Put32(h, size);
    Put32(h, uint32_t(width));
    Put32(h, uint32_t(height));
    Put16(h, 1);
    Put16(h, uint16_t(bits));
    Put32(h, compression);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, colours);
    Put32(h, 0);
    h.resize(size, '\0');
    return h;
}

TEST(BmpRead, CoreHeaderWithThreeByteColourTable)
{
    QByteArray dib;
    // A 12-byte core header: size, then width, height, planes and bits as 16-bit fields.
    Put32(dib, 12);
    Put16(dib, 3);
    Put16(dib, 2);
    Put16(dib, 1);
    Put16(dib, 1);
    dib.append("\x00\x00\xFF", 3);     // red (B, G, R)
    dib.append("\xFF\x00\x00", 3);     // blue
    // Rows are padded to 4 bytes and stored bottom-up; 0xA0 is 1010 and 0x40 is 0100, so with
    // colour 0 red and colour 1 blue, pixel (0,1) is blue and (0,0) red.
    dib.append("\xA0\x00\x00\x00", 4); // bottom row: 1 0 1
    dib.append("\x40\x00\x00\x00", 4); // top row: 0 1 0
    const TBmpImage bmp = ReadBmp(FileOf(dib, 14 + 12 + 6));
    ASSERT_EQ(bmp.Image.size(), QSize(3, 2));
    EXPECT_EQ(bmp.Image.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(bmp.Image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(bmp.Image.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(bmp.Image.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(BmpRead, BitFieldMasksAndAlpha)
{
    // 16-bit 5-6-5 after a 40-byte header.
    QByteArray dib = InfoHeader(2, 1, 16, BI_BITFIELDS, 0);
    Put32(dib, 0xF800);
    Put32(dib, 0x07E0);
    Put32(dib, 0x001F);
    Put16(dib, 0xF800); // pure red
    // Green 63 widens to 255, and blue 1 widens by replication to (1 << 3) | (1 >> 2) = 8.
    Put16(dib, 0x07E0 | 0x0001);
    const TBmpImage bits16 = ReadBmp(FileOf(dib, 14 + 52));
    EXPECT_EQ(bits16.Image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bits16.Image.pixel(1, 0), qRgb(0, 255, 8));

    // 32-bit with the masks and an alpha mask in a 124-byte header.
    QByteArray v5 = InfoHeader(1, 1, 32, BI_BITFIELDS, 0, 124);
    // In a 124-byte header the red, green, blue and alpha masks lie at offsets 40, 44, 48 and 52,
    // so no masks follow the header.
    Patch32(v5, 40, 0x0000FF00);
    Patch32(v5, 44, 0x00FF0000);
    Patch32(v5, 48, 0xFF000000);
    Patch32(v5, 52, 0x000000FF);
    Put32(v5, 0x80402010); // red 0x20, green 0x40, blue 0x80, alpha 0x10
    const TBmpImage bits32 = ReadBmp(FileOf(v5, 14 + 124));
    ASSERT_TRUE(bits32.Image.hasAlphaChannel());
    EXPECT_EQ(bits32.Image.pixel(0, 0), qRgba(0x20, 0x40, 0x80, 0x10));
}

TEST(BmpRead, RleMovesAndEarlyEndLeaveTheFirstColour)
{
    // 8-bit RLE, 6 x 3: row 0 (bottom): 2 x colour 1, move (2, 1), 1 x colour 2,
    // end of bitmap. Everything else keeps colour 0.
    QByteArray dib = InfoHeader(6, 3, 8, BI_RLE8, 3);
    Put32(dib, 0x000000);
    Put32(dib, 0xFF0000); // red as B G R X: 00 00 FF 00 -> stored little-endian 0x00FF0000
    Put32(dib, 0x0000FF);
    // 02 01 is a run of two of colour 1, 00 02 02 01 a move of 2 right and 1 row up, 01 02 one
    // pixel of colour 2, and 00 01 the end of the bitmap.
    dib.append("\x02\x01\x00\x02\x02\x01\x01\x02\x00\x01", 10);
    const TBmpImage bmp = ReadBmp(FileOf(dib, 14 + 40 + 12));
    const QImage& i = bmp.Image;
    EXPECT_EQ(i.pixel(0, 2), qRgb(255, 0, 0));
    EXPECT_EQ(i.pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(i.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(i.pixel(4, 1), qRgb(0, 0, 255)); // after the move: x 4, row 1
    EXPECT_EQ(i.pixel(5, 0), qRgb(0, 0, 0));

    // RLE4: 5 pixels alternating 1 and 2, then 3 pixels as they are (2 1 2).
    QByteArray dib4 = InfoHeader(8, 1, 4, BI_RLE4, 3);
    Put32(dib4, 0x000000);
    Put32(dib4, 0xFF0000);
    Put32(dib4, 0x0000FF);
    // 05 12 alternates nibbles 1 and 2 over five pixels; 00 03 is absolute mode for three nibbles
    // from 21 20; 00 01 ends the bitmap.
    dib4.append("\x05\x12\x00\x03\x21\x20\x00\x01", 8);
    const QImage j = ReadBmp(FileOf(dib4, 14 + 40 + 12)).Image;
    const QRgb r = qRgb(255, 0, 0), b = qRgb(0, 0, 255);
    const QRgb expected[] = {r, b, r, b, r, b, r, b};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(j.pixel(x, 0), expected[x]) << x;
}

// Every cut of a file raises the read error (or, for RLE data cut after a
// whole picture, reads); none crashes.
TEST(BmpRead, EveryTruncationRaisesReadError)
{
    const QByteArray files[] = {
        WriteBmp(FixtureImage(2), {1, {}, false, false}),
        WriteBmp(FixtureImage(16), {4, {}, true, false}),
        WriteBmp(FixtureImage(200), {8, {}, true, false}),
        WriteBmp(FullColourImage(), {24, {}, false, true}),
        WriteBmp(FullColourImage(), {32, {}, false, false}),
    };
    for (const QByteArray& file : files) {
        // Cut lengths run from 0 to size minus 5; QByteArrayView::first gives the prefix without a
        // copy.
        for (qsizetype n = 0; n < file.size() - 4; ++n)
            EXPECT_THROW(ReadBmp(QByteArrayView(file).first(n)), EReadError) << "cut at " << n;
    }
}

struct TBadBmp {
    const char* Name;
    QByteArray File;
};

std::vector<TBadBmp> BadBmps()
{
    const QByteArray good = WriteBmp(FixtureImage(200), {8, {}, false, false});
    // Offsets into the 8-bit file: 14 header size, 18 width, 22 height, 28 bits per pixel, 30
    // compression, 46 colours used.
    auto patched32 = [&](int at, uint32_t v) {
        QByteArray f = good;
        Patch32(f, at, v);
        return f;
    };
    // Writes the 16-bit value little-endian, low byte first.
    auto patched16 = [&](int at, uint16_t v) {
        QByteArray f = good;
        f[at] = char(v & 0xFF);
        f[at + 1] = char(v >> 8);
        return f;
    };
    QByteArray huge = WriteBmp(FullColourImage(), {24, {}, false, false});
    // Claims 8000 x 8000 at 24 bits, far more data than the file holds.
    Patch32(huge, 18, 8000);
    Patch32(huge, 22, 8000);
    // 60000 x 60000 RLE8 with one colour-table entry and only an end-of-bitmap code; the data
    // starts at 14 + 40 + 4.
    QByteArray hugeRle = InfoHeader(60000, 60000, 8, BI_RLE8, 1);
    Put32(hugeRle, 0);
    hugeRle.append("\x00\x01", 2);
    return {
        {"NoSignature", QByteArray("XM") + good.mid(2)},
        {"HeaderSize", patched32(14, 20)},
        {"BitsPerPixel7", patched16(28, 7)},
        {"UnknownCompression", patched32(30, 9)},
        {"RleWith24Bits",
            [&] {
                QByteArray f = patched16(28, 24);
                Patch32(f, 30, BI_RLE8);
                return f;
            }()},
        {"TooManyColours", patched32(46, 300)},
        {"ZeroWidth", patched32(18, 0)},
        {"NegativeWidth", patched32(18, uint32_t(-5))},
        {"DataShortOfTheSize", huge},
        {"BeyondThePixelLimit", patched32(18, 0x7FFFFFFF)},
        {"RleBeyondThePixelLimit", FileOf(hugeRle, 14 + 44)},
        {"NonContiguousMask",
            [] {
                // The red mask 0xF00F has a gap between its set bits; the trailing zero is the one
                // padded pixel row.
                QByteArray d = InfoHeader(1, 1, 16, BI_BITFIELDS, 0);
                Put32(d, 0xF00F);
                Put32(d, 0x0F00);
                Put32(d, 0x00F0);
                Put32(d, 0);
                return FileOf(d, 14 + 52);
            }()},
    };
}

TEST(BmpRead, MalformedHeadersRaiseReadError)
{
    for (const TBadBmp& bad : BadBmps()) {
        // ADD_FAILURE is reached only when ReadBmp returns; any other exception type escapes the
        // catch and fails the test.
        try {
            ReadBmp(bad.File);
            ADD_FAILURE() << bad.Name << ": read without an error";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid bitmap"))) << bad.Name << ": " << e.what();
        }
    }
}

TEST(BmpWrite, ColoursBeyondThePaletteAreRefused)
{
    // A 1-bit file, a file written with the palette from FixturePalette(4), and a null image with
    // default options must each throw EWriteError.
    EXPECT_THROW(WriteBmp(FixtureImage(3), {1, {}, false, false}), EWriteError);
    EXPECT_THROW(WriteBmp(FixtureImage(5), {8, FixturePalette(4), false, false}), EWriteError);
    EXPECT_THROW(WriteBmp(QImage(), {}), EWriteError);
}

} // namespace
