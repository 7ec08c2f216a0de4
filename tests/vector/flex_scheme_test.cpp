/*
 * Checks that the page scheme stores its brush colour only when it differs from white, and where
 * the page background is painted for the window and for an export. Save writes a panel through a
 * TFlexFiler into a memory stream and returns the bytes. Load writes those bytes into a fresh
 * stream, rewinds it and reads them into another panel. Together they give a round trip whose
 * output can be compared byte for byte.
 */
#include "flex_test_util.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexSchemeTest : public FlexPanelTest {
protected:
    FlexSchemeTest() { ClientOfThePagesSize(); }
    TFlexScheme* Page() { return dynamic_cast<TFlexScheme*>(Scheme()); }
    QByteArray Save(TFlexPanel& panel)
    {
        TMemoryStream stream;
        {
            // The filer lives in its own block, so it is destroyed before the stream's memory is
            // copied out.
            TFlexFiler filer(stream);
            panel.SaveToFiler(filer, false);
        }
        return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
    }
    void Load(TFlexPanel& panel, const QByteArray& bytes)
    {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        // Writing the buffer leaves the position at the end, so the stream is rewound before the
        // filer reads it.
        stream.SetPosition(0);
        TFlexFiler filer(stream);
        panel.LoadFromFiler(filer, 0);
    }
};

TEST_F(FlexSchemeTest, TheBrushColourIsStoredOnlyWhenNotWhite)
{
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->BrushProp->Color(), clWhite);
    EXPECT_FALSE(Page()->NoOwnPaint);
    const QByteArray plain = Save(Panel);
    // With the default white brush, the saved text has no Color entry at all.
    EXPECT_FALSE(plain.contains("Color")) << plain.toStdString();

    Page()->BrushProp->SetColor(0x0000FF);
    // The background picture is switched off as well, so the round trip below also checks that
    // flag.
    Page()->BackgroundProp->SetPictureEnabled(false);
    const QByteArray red = Save(Panel);
    EXPECT_TRUE(red.contains("Color")) << red.toStdString();
    TRecordingHost host;
    TFlexPanel copy(&host);
    Load(copy, red);
    auto* page = dynamic_cast<TFlexScheme*>(copy.ActiveScheme());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->BrushProp->Color(), static_cast<TColor>(0x0000FF));
    EXPECT_FALSE(page->BackgroundProp->PictureEnabled());
    // Saving the loaded copy gives the same bytes, so nothing was lost or added by loading.
    EXPECT_EQ(Save(copy), red);
}

TEST_F(FlexSchemeTest, ThePageBackgroundIsPaintedInsideThePaintClip)
{
    Page()->BrushProp->SetColor(0x0000FF); // red
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(&image);
    const TRect clip{0, 0, 100, 50};
    // In the window context with clip (0, 0)-(100, 50), (10, 10) and (99, 49) lie inside and turn
    // red; (150, 10) and (10, 80) lie outside and stay white.
    Scheme()->PaintAll(canvas, 0, 0, TPaintContext::Window(clip, 100, {}));
    image.save(QDir(VARNEX_TEST_OUTPUT).filePath("flex_scheme_background.png"));
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(99, 49), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(150, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 80), qRgb(255, 255, 255));
    // Export paints no page background.
    image.fill(Qt::white);
    // The picture context, with SchemeBackground left at its default, leaves the white fill
    // untouched.
    Scheme()->PaintAll(canvas, 0, 0, TPaintContext::Picture(clip));
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
    // Unless the export asks for it (the window's picture elsewhere).
    TPaintContext withBackground = TPaintContext::Picture(clip);
    withBackground.SchemeBackground = true;
    Scheme()->PaintAll(canvas, 0, 0, withBackground);
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
}

} // namespace
