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
    const QImage pictures[] = {SmoothImage(), FullColourImage(),
                               SmoothImage(33, 17).convertToFormat(QImage::Format_Grayscale8)};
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

TEST(JpegCodec, EmptyPictureIsNotWritten)
{
    EXPECT_THROW(EncodeJpeg(QImage()), EWriteError);
}

} // namespace
