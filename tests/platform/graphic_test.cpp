/*
 * Tests the graphic classes TBitmap, TJPEGImage and TIcon through their shared TGraphic interface.
 * Four areas are covered: OnChange notification, BMP pixel-format retention on save, the save and
 * load round trip through a file, and stretched drawing onto a TQtCanvas. Fixtures from
 * picture_fixtures build the source images, and ImageDifference returns an empty string when two
 * images agree. The drawing test also writes graphic_draw.png into the current folder for a person
 * to look at.
 */
#include "platform/graphic.h"

#include "picture_fixtures.h"
#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// OnChange receives the graphic itself as sender. It fires once for each real change: the load,
// transparency, transparent colour, size, pixel and Clear make six in all. Setting a value equal
// to the current one does not fire it.
TEST(GraphicChange, EveryChangeNotifiesOnceAndEqualSettingsDoNot)
{
    TBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TGraphic& sender) {
        EXPECT_EQ(&sender, &bitmap);
        ++changes;
    };
    bitmap.LoadFromBytes(WriteBmp(FixtureImage(2), {1, {}, false, false}));
    EXPECT_EQ(changes, 1);
    bitmap.SetTransparent(true);
    bitmap.SetTransparent(true);
    EXPECT_EQ(changes, 2);
    bitmap.SetTransparentColor(clRed);
    bitmap.SetTransparentColor(clRed);
    EXPECT_EQ(changes, 3);
    bitmap.SetSize(5, 5);
    bitmap.SetPixel(1, 1, clBlue);
    bitmap.Clear();
    EXPECT_EQ(changes, 6);

    // A failed load changes nothing and does not notify.
    const QImage before = FixtureImage(16);
    bitmap.Assign(before);
    // The counter is reset after Assign so that only the failed load below could raise it.
    changes = 0;
    EXPECT_THROW(bitmap.LoadFromBytes(QByteArray("BM nonsense")), EReadError);
    EXPECT_EQ(changes, 0);
    // The picture is left exactly as it was before the failed load.
    EXPECT_EQ(ImageDifference(bitmap.Image(), before), "");

    // Copies take the picture but not the handler.
    TBitmap copy = bitmap;
    EXPECT_FALSE(copy.OnChange);
    EXPECT_TRUE(copy.Transparent());

    TJPEGImage jpeg;
    TIcon icon;
    int others = 0;
    // One counter serves both objects: each Assign counts once, and the two failed loads of bad
    // bytes add nothing, so the total stays at 2 and neither picture is emptied.
    jpeg.OnChange = icon.OnChange = [&](TGraphic&) { ++others; };
    jpeg.Assign(SmoothImage());
    icon.Assign(SmoothImage());
    EXPECT_THROW(jpeg.LoadFromBytes(QByteArray("\xFF\xD8\xFF", 3)), EReadError);
    EXPECT_THROW(icon.LoadFromBytes(QByteArray(6, '\0')), EReadError);
    EXPECT_EQ(others, 2);
    EXPECT_FALSE(jpeg.Empty());
    EXPECT_FALSE(icon.Empty());
}

// The BMP is written with 4 bits per pixel and a palette. Saving it again writes 4 bits with the
// same palette, as long as every pixel is one of the palette's colours.
TEST(GraphicBitmap, SavingKeepsTheFilesPixelFormatWhileThePixelsFitIt)
{
    TBitmap bitmap;
    bitmap.LoadFromBytes(WriteBmp(FixtureImage(16), {4, {}, true, false}));
    EXPECT_EQ(bitmap.BitsPerPixel(), 4);
    TBitmap again;
    again.LoadFromBytes(bitmap.SaveToBytes());
    EXPECT_EQ(again.BitsPerPixel(), 4);
    EXPECT_EQ(again.Palette(), bitmap.Palette());
    EXPECT_EQ(ImageDifference(again.Image(), bitmap.Image()), "");

    // A colour the palette lacks: saved with 24 bits, nothing lost.
    bitmap.SetPixel(3, 3, RGB(1, 2, 3));
    again.LoadFromBytes(bitmap.SaveToBytes());
    EXPECT_EQ(again.BitsPerPixel(), 24);
    // The off-palette pixel comes back exactly, not as the nearest palette colour.
    EXPECT_EQ(again.GetPixel(3, 3), RGB(1, 2, 3));
    EXPECT_EQ(ImageDifference(again.Image(), bitmap.Image()), "");
}

// Each class saves to a file named after its ClassName(), and a new empty object of the same class
// loads that file. Equal SaveToBytes output shows the load kept everything the save writes. A
// missing file raises EFOpenError.
TEST(GraphicFiles, EachClassSavesAndLoadsThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap bitmap(FullColourImage());
    TJPEGImage jpeg;
    jpeg.Assign(SmoothImage());
    TIcon icon;
    icon.Assign(SmoothImage(20, 20));
    const std::pair<TGraphic*, std::unique_ptr<TGraphic>> cases[] = {
        {&bitmap, std::make_unique<TBitmap>()},
        {&jpeg, std::make_unique<TJPEGImage>()},
        {&icon, std::make_unique<TIcon>()},
    };
    for (const auto& [graphic, empty] : cases) {
        const QString file = dir.filePath(QString::fromLatin1(graphic->ClassName()));
        graphic->SaveToFile(file);
        empty->LoadFromFile(file);
        EXPECT_EQ(empty->Width(), graphic->Width());
        EXPECT_EQ(empty->SaveToBytes(), graphic->SaveToBytes()) << graphic->ClassName();
    }
    EXPECT_THROW(bitmap.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))), EFOpenError);
}

// Each graphic drawn stretched into a rectangle over a grey background: the
// transparent bitmap leaves out its transparent colour, the icon its
// transparent pixels. The picture is written beside the tests for a reader.
TEST(GraphicDraw, EachClassDrawsIntoItsRectangle)
{
    // The grey background is what a transparent part of a graphic leaves showing.
    QImage page(240, 80, QImage::Format_RGB32);
    page.fill(qRgb(128, 128, 128));

    // A 4x4 white picture with one red pixel at (1, 1); white is then made its transparent colour.
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(qRgb(255, 255, 255));
    source.setPixel(1, 1, qRgb(255, 0, 0));
    TBitmap bitmap(source);
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(clWhite);

    TJPEGImage jpeg;
    jpeg.Assign(SmoothImage());

    // A 2x2 blue icon whose top-left pixel is fully transparent.
    QImage argb(2, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(0, 0, 255, 255));
    argb.setPixel(0, 0, qRgba(0, 0, 0, 0));
    TIcon icon;
    icon.Assign(argb);
    {
        TQtCanvas canvas(&page);
        // Each 80x80 rectangle stretches the 4x4 bitmap twenty times and the 2x2 icon forty times.
        bitmap.Draw(canvas, Rect(0, 0, 80, 80));
        jpeg.Draw(canvas, Rect(80, 0, 160, 80));
        icon.Draw(canvas, Rect(160, 0, 240, 80));
    }
    page.save(QDir::current().filePath(QStringLiteral("graphic_draw.png")), "PNG");

    EXPECT_EQ(page.pixel(5, 5), qRgb(128, 128, 128));   // transparent white left out
    EXPECT_EQ(page.pixel(30, 30), qRgb(255, 0, 0));     // pixel (1, 1) stretched x20
    // Offset (5, 5) inside the icon's rectangle maps to icon pixel (0, 0), the transparent one;
    // offset (75, 75) at the next line maps to pixel (1, 1), which is blue.
    EXPECT_EQ(page.pixel(165, 5), qRgb(128, 128, 128)); // transparent icon pixel
    EXPECT_EQ(page.pixel(235, 75), qRgb(0, 0, 255));
    // The JPEG's rectangle is cut out, scaled to 64x48 and compared with SmoothImage() using a
    // tolerance of 40, which absorbs the loss from JPEG compression and stretching.
    EXPECT_EQ(ImageDifference(page.copy(80, 0, 80, 80).scaled(64, 48), SmoothImage(), 40), "");
}

} // namespace
