#include "platform/jpeg_codec.h"

#include "picture_fixtures.h"
#include "platform/graphic.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

QImage QtRead(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    return QImageReader(&buffer, "jpeg").read();
}

QByteArray QtWrite(const QImage& image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Qt's reader uses the same library with its default settings, so both
// decoders must give the same pixels exactly; against the original picture
// the lossy compression stays within a few levels on a smooth picture.
TEST(JpegCodec, OurFilesDecodeAlikeInOursAndInQtAndCloseToTheOriginal)
{
    const QImage original = SmoothImage();
    for (bool grey : {false, true}) {
        const QByteArray file = EncodeJpeg(original, 90, grey);
        const QImage ours = DecodeJpeg(file);
        EXPECT_EQ(ImageDifference(ours, QtRead(file)), "") << "greyscale " << grey;
        if (!grey) {
            EXPECT_EQ(ImageDifference(ours, original, 6), "");
        }
        EXPECT_EQ(ReadJpegSize(file), original.size());
    }
}

TEST(JpegCodec, FilesWrittenByQtDecodeAsQtDecodesThem)
{
    const QImage pictures[] = {
        SmoothImage(), FullColourImage(), SmoothImage(33, 17).convertToFormat(QImage::Format_Grayscale8)};
    for (const QImage& picture : pictures) {
        const QByteArray file = QtWrite(picture);
        EXPECT_EQ(ImageDifference(DecodeJpeg(file), QtRead(file)), "") << "format " << picture.format();
    }
}

TEST(JpegCodec, TruncatedAndCorruptFilesRaiseReadErrorAndTheLibraryGoesOn)
{
    const QByteArray good = EncodeJpeg(FullColourImage(), 75);
    const QImage decoded = DecodeJpeg(good);
    // Every cut before the end-of-image marker.
    for (qsizetype n = 0; n < good.size() - 2; ++n) {
        EXPECT_THROW(DecodeJpeg(QByteArrayView(good).first(n)), EReadError) << "cut at " << n;
        // A failure leaves nothing behind: the next picture decodes.
        if (n % 97 == 0) {
            ASSERT_EQ(ImageDifference(DecodeJpeg(good), decoded), "");
        }
    }
    QByteArray noStart = good;
    noStart[1] = '\x00';
    EXPECT_THROW(DecodeJpeg(noStart), EReadError);
    EXPECT_THROW(DecodeJpeg(QByteArray("\xFF\xD8\xFF\xFE\x00\x02\xFF\xD9", 8)), EReadError);

    // Damage anywhere: an error or a picture, never a crash (sanitizers watch).
    for (qsizetype at = 2; at < good.size(); at += 7) {
        QByteArray damaged = good;
        damaged[at] = char(damaged[at] ^ 0x5A);
        try {
            EXPECT_EQ(DecodeJpeg(damaged).size(), decoded.size());
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid JPEG data"))) << e.what();
        }
    }
}

TEST(JpegCodec, HugeAnnouncedSizeIsRefusedBeforeDecoding)
{
    QByteArray file = EncodeJpeg(SmoothImage(16, 16), 50);
    // The start-of-frame marker holds height and width after its precision byte.
    const qsizetype sof = file.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    file[sof + 5] = char(0xFF);
    file[sof + 6] = char(0xDC);
    file[sof + 7] = char(0xFF);
    file[sof + 8] = char(0xDC);
    try {
        DecodeJpeg(file);
        FAIL() << "decoded";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("too large"))) << e.what();
    }
}

TEST(JpegCodec, MorePixelsThanTheDataCanHoldAreRefused)
{
    // 6000 x 6000 in a file of a few hundred bytes: under the picture limit,
    // but Huffman data that small cannot hold that many blocks.
    QByteArray file = EncodeJpeg(SmoothImage(16, 16), 50);
    const qsizetype sof = file.indexOf(QByteArray("\xFF\xC0", 2));
    file[sof + 5] = char(6000 >> 8);
    file[sof + 6] = char(6000 & 0xFF);
    file[sof + 7] = char(6000 >> 8);
    file[sof + 8] = char(6000 & 0xFF);
    try {
        DecodeJpeg(file);
        FAIL() << "decoded";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cannot be in"))) << e.what();
    }
}

TEST(JpegCodec, EmptyPictureIsNotWritten) { EXPECT_THROW(EncodeJpeg(QImage()), EWriteError); }

} // namespace

#include <jpeglib.h>

namespace {

// A CMYK file as print software writes it: Adobe marker, ink stored inverted
// (255 = no ink). libjpeg itself writes what it is given.
QByteArray CmykJpeg(int width, int height, const std::function<void(int, int, uint8_t*)>& pixel)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixel(x, y, &row[size_t(x) * 4]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

TEST(JpegCodec, CmykFilesDecodeAsQtDecodesThem)
{
    const QByteArray file = CmykJpeg(32, 16, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(255 - x * 8); // cyan ink grows to the right
        p[1] = uint8_t(255 - y * 16);
        p[2] = 255;
        p[3] = uint8_t(x < 16 ? 255 : 128); // black ink on the right half
    });
    const QImage ours = DecodeJpeg(file);
    EXPECT_EQ(ImageDifference(ours, QtRead(file), 1), "");
    EXPECT_EQ(ours.pixel(0, 0), qRgb(255, 255, 255)); // no ink is white
}

} // namespace
