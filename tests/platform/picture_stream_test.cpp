/*
 * Checks how each picture class is written into and read back from a class-tagged stream record. A
 * record is one length byte, that many name bytes, then the class's data; most classes put a
 * four-byte little-endian size before their SaveToStream bytes, the icon puts no size, and classes
 * whose size counts itself add four. The tests build one sample of each built-in class, compare
 * the bytes against SaveToStream, read them back, compare pixels, and check that cut or false
 * records raise EReadError. Two test classes registered here stay registered for the rest of the
 * process.
 */
#include "platform/picture_stream.h"

#include "picture_fixtures.h"
#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/metafile.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Gives the pixels a graphic shows, so pictures of different classes can be compared; a metafile
// is played onto a white RGB32 image of its own width and height, and any other class gives a null
// QImage.
QImage Pixels(const TGraphic& g)
{
    if (auto* b = dynamic_cast<const TBitmap*>(&g))
        return b->Image();
    if (auto* j = dynamic_cast<const TJPEGImage*>(&g))
        return j->Bitmap().Image();
    if (auto* i = dynamic_cast<const TIcon*>(&g))
        return i->Image();
    if (auto* m = dynamic_cast<const TMetafile*>(&g)) {
        QImage played(m->Width(), m->Height(), QImage::Format_RGB32);
        played.fill(0xFFFFFFFF);
        TQtCanvas canvas(&played);
        m->Draw(canvas, Rect(0, 0, m->Width(), m->Height()));
        return played;
    }
    return {};
}

// A metafile with lines, a filled figure, text and a bitmap, in either kind.
std::unique_ptr<TMetafile> MetafilePicture(bool enhanced)
{
    // The recording is 60 by 40 and the embedded bitmap is a 12 by 10 full-colour picture, so
    // playing it back exercises pen, brush, text and image records together.
    auto picture = std::make_unique<TMetafile>();
    picture->Record(60, 40, [](TCanvas& c) {
        c.Pen().Color = clNavy;
        c.MoveTo(2, 2);
        c.LineTo(55, 30);
        c.Brush().Color = clYellow;
        c.Ellipse(10, 5, 40, 35);
        c.TextOut(4, 20, QStringLiteral("Feeder"));
        c.Draw(44, 4, TBitmap(FullColourImage(12, 10)));
    });
    picture->SetEnhanced(enhanced);
    return picture;
}

// One sample per built-in class in a fixed order: a bitmap loaded from BMP bytes of the 16-colour
// fixture, a JPEG, an icon, then an enhanced and a plain metafile.
std::vector<std::unique_ptr<TGraphic>> EveryClass()
{
    std::vector<std::unique_ptr<TGraphic>> all;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromBytes(WriteBmp(FixtureImage(16), {4, {}, true, false}));
    all.push_back(std::move(bitmap));
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->Assign(SmoothImage());
    all.push_back(std::move(jpeg));
    auto icon = std::make_unique<TIcon>();
    icon->Assign(FullColourImage(20, 18));
    all.push_back(std::move(icon));
    all.push_back(MetafilePicture(true));
    all.push_back(MetafilePicture(false));
    return all;
}

// Each byte goes through uint8_t first so bytes above 0x7F are not sign-extended into the upper
// bits; bytes 04 03 02 01 give 0x01020304.
uint32_t LE32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

TEST(PictureStreamImage, EveryClassRoundTripsWithItsLayout)
{
    for (const auto& graphic : EveryClass()) {
        const QByteArray image = GraphicStreamImage(*graphic);
        const QByteArray name(graphic->ClassName());
        // The first byte is the class name's length, for example 7 for "TBitmap", and the name
        // follows without a terminator.
        ASSERT_EQ(uint8_t(image[0]), name.size());
        ASSERT_EQ(image.mid(1, name.size()), name);
        TMemoryStream file;
        graphic->SaveToStream(file);
        // Offset of the class data: past the length byte and the name.
        const int data = 1 + int(name.size());
        // The icon's data follows the name straight away, with no size field before it.
        if (name == "TIcon") {
            EXPECT_EQ(image.mid(data), file.ToByteArray());
        } else if (name == "TMetafile") { // the size counts its own four bytes
            EXPECT_EQ(LE32(image, data), uint32_t(file.Size()) + 4);
            EXPECT_EQ(image.mid(data + 4), file.ToByteArray());
        } else {
            EXPECT_EQ(LE32(image, data), uint32_t(file.Size()));
            EXPECT_EQ(image.mid(data + 4), file.ToByteArray());
        }

        // Read back, then followed by other bytes in the same stream.
        const std::unique_ptr<TGraphic> back = GraphicFromStreamImage(image);
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->ClassName(), graphic->ClassName());
        if (auto* metafile = dynamic_cast<const TMetafile*>(graphic.get())) {
            EXPECT_EQ(dynamic_cast<const TMetafile&>(*back).Enhanced(), metafile->Enhanced());
        }
        // The read-back picture must show the same pixels with no tolerance, and writing it again
        // must give the same record byte for byte.
        EXPECT_EQ(ImageDifference(Pixels(*back), Pixels(*graphic)), "") << name.constData();
        EXPECT_EQ(GraphicStreamImage(*back), image) << name.constData();

        TMemoryStream stream;
        // Trailing bytes after the record check that the reader takes exactly the record's length
        // and leaves the stream positioned at the first byte after it.
        stream.LoadFromBytes(image + QByteArray("tail"));
        ASSERT_TRUE(ReadGraphicStreamImage(stream));
        EXPECT_EQ(stream.Position(), image.size()) << name.constData();
    }
}

TEST(PictureStreamImage, EmptyBitmapIsASizeOfZero)
{
    const QByteArray image = GraphicStreamImage(TBitmap());
    // Twelve bytes: the length byte, seven name bytes and a zero size, so an empty bitmap writes
    // no data at all.
    EXPECT_EQ(image, QByteArray("\x07TBitmap\x00\x00\x00\x00", 12));
    const auto back = GraphicFromStreamImage(image);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Empty());
}

TEST(PictureStreamImage, UnknownClassAndDamagedDataRaiseReadError)
{
    try {
        // An unregistered class name raises with the name quoted in the message, even though the
        // size and data after it are well formed.
        GraphicFromStreamImage(QByteArray("\x09TGifImage\x00\x00\x00\x00", 14));
        FAIL() << "read";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown picture class \"TGifImage\" in picture data"));
    }
    for (const auto& graphic : EveryClass()) {
        const QByteArray image = GraphicStreamImage(*graphic);
        // Every proper prefix of a valid record, from no bytes at all up to one byte short, must
        // raise rather than return a partial picture.
        for (qsizetype n = 0; n < image.size(); ++n)
            EXPECT_THROW(GraphicFromStreamImage(QByteArrayView(image).first(n)), EReadError)
                << graphic->ClassName() << " cut at " << n;
    }
    // A size beyond the data is refused before anything is allocated for it.
    EXPECT_THROW(GraphicFromStreamImage(QByteArray("\x07TBitmap\xFF\xFF\xFF\xFF"
                                                   "BM",
                     14)),
        EReadError);
    // Here the size (16) matches the sixteen bytes that follow, so the record is whole, but those
    // bytes are not JPEG data and must still raise.
    EXPECT_THROW(GraphicFromStreamImage(QByteArray("\x0ATJPEGImage\x10\x00\x00\x00"
                                                   "0123456789ABCDEF",
                     31)),
        EReadError);
    // Metafile data that is whole but no metafile; a size below its own four bytes.
    EXPECT_THROW(GraphicFromStreamImage(QByteArray("\x09TMetafile\x08\x00\x00\x00"
                                                   "abcd",
                     18)),
        EReadError);
    EXPECT_THROW(GraphicFromStreamImage(QByteArray("\x09TMetafile\x02\x00\x00\x00"
                                                   "abcd",
                     18)),
        EReadError);
}

// A class that joins later (as the metafile does): its stored name finds it
// and its own data layout is used.
class TTestPicture : public TGraphic {
    // Overriding ReadData and WriteData replaces the default layout, so this class's record holds
    // its four value bytes directly with no size field before them.
    VARNEX_CLASS(TTestPicture, TGraphic)
public:
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TTestPicture>(*this); }
    // Zero counts as empty, so a picture with FValue 0 reads back as Empty.
    bool Empty() const override { return FValue == 0; }
    void Clear() override { FValue = 0; }
    int32_t Width() const override { return 1; }
    int32_t Height() const override { return 1; }
    void Draw(TCanvas&, const TRect&) const override {}
    void LoadFromStream(TStream& stream) override { FValue = ReadUInt32LE(stream); }
    void SaveToStream(TStream& stream) const override { WriteUInt32LE(stream, FValue); }
    void ReadData(TStream& stream) override { LoadFromStream(stream); }
    void WriteData(TStream& stream) const override { SaveToStream(stream); }
    uint32_t FValue = 0;
};

TEST(PictureStreamImage, ClassesRegisteredLaterReadByName)
{
    // Before registration the name creates nothing; this relies on no earlier test having
    // registered the class in the same process.
    EXPECT_EQ(CreateGraphic(QStringLiteral("TTestPicture")), nullptr);
    RegisterGraphicClass<TTestPicture>();
    EXPECT_TRUE(GraphicClassNames().contains(QStringLiteral("TTestPicture")));
    // The four built-in classes come first in this order, and classes registered later are listed
    // after them.
    EXPECT_EQ(GraphicClassNames().mid(0, 4), QStringList({QStringLiteral("TBitmap"), QStringLiteral("TJPEGImage"),
                                                 QStringLiteral("TIcon"), QStringLiteral("TMetafile")}));
    TTestPicture picture;
    picture.FValue = 0x01020304;
    const QByteArray image = GraphicStreamImage(picture);
    // Seventeen bytes: length byte 0x0C, the twelve name bytes, then 0x01020304 written
    // little-endian as 04 03 02 01.
    EXPECT_EQ(image, QByteArray("\x0CTTestPicture\x04\x03\x02\x01", 17));
    const auto back = GraphicFromStreamImage(image);
    ASSERT_TRUE(dynamic_cast<TTestPicture*>(back.get()));
    EXPECT_EQ(static_cast<TTestPicture&>(*back).FValue, 0x01020304u);
}

// A class whose data size counts its own four bytes, as the metafile's does,
// through the default data layout.
class TSizedPicture : public TGraphic {
    VARNEX_CLASS(TSizedPicture, TGraphic)
public:
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TSizedPicture>(*this); }
    bool Empty() const override { return FBytes.isEmpty(); }
    void Clear() override { FBytes.clear(); }
    int32_t Width() const override { return 1; }
    int32_t Height() const override { return 1; }
    void Draw(TCanvas&, const TRect&) const override {}
    // Reads to the end of the stream it is given; the read of image plus "more" below still gives
    // "abc", so the reader hands it only the bytes the size field allows.
    void LoadFromStream(TStream& stream) override { FBytes = ReadStreamRest(stream); }
    void SaveToStream(TStream& stream) const override { stream.WriteBuffer(FBytes.constData(), FBytes.size()); }
    // With this set, the default layout writes a size four larger than the data, as the metafile's
    // does.
    bool DataSizeCountsItself() const override { return true; }
    QByteArray FBytes;
};

TEST(PictureStreamImage, DataSizeThatCountsItself)
{
    RegisterGraphicClass<TSizedPicture>();
    TSizedPicture picture;
    picture.FBytes = "abc";
    const QByteArray image = GraphicStreamImage(picture);
    // Size 7 is the three data bytes plus the four size bytes themselves; the record is 1 + 13 + 4
    // + 3 = 21 bytes.
    EXPECT_EQ(image, QByteArray("\x0DTSizedPicture\x07\x00\x00\x00"
                                "abc",
                         21));
    const auto back = GraphicFromStreamImage(image + "more");
    ASSERT_TRUE(dynamic_cast<TSizedPicture*>(back.get()));
    EXPECT_EQ(static_cast<TSizedPicture&>(*back).FBytes, QByteArray("abc"));

    // An empty picture writes a size of exactly 4, which reads back as empty.
    EXPECT_EQ(GraphicStreamImage(TSizedPicture()), QByteArray("\x0DTSizedPicture\x04\x00\x00\x00", 18));
    EXPECT_TRUE(GraphicFromStreamImage(QByteArray("\x0DTSizedPicture\x04\x00\x00\x00", 18))->Empty());
    // A size of 3 is below the size field's own four bytes and is refused.
    EXPECT_THROW(GraphicFromStreamImage(QByteArray("\x0DTSizedPicture\x03\x00\x00\x00", 18)), EReadError);
    // Size 8 promises four data bytes but only three follow, so the read runs short and raises.
    EXPECT_THROW(GraphicFromStreamImage(QByteArray("\x0DTSizedPicture\x08\x00\x00\x00"
                                                   "abc",
                     21)),
        EReadError);
}

} // namespace
