// What the painting helpers ask of a canvas, written down by a canvas that
// records instead of painting.
#include "vector/paint_utils.h"

#include "tests/support/platform/recording_canvas.h"

#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::TRecordingCanvas;

TEST(PaintCalls, GradientDrawsOneShapePerColourStep)
{
    struct Case {
        TGradientStyle style;
        TColor from;
        TColor to;
        int shapes;
    } cases[] = {
        {gsHorizontal, clRed, clRed, 1}, // equal colours: one solid fill
        {gsSquare, clTeal, clTeal, 1},
        {gsElliptic, clBlack, clBlack, 1},
        {gsTopLeft, clBlue, clBlue, 1},
        {gsHorizontal, RGB(0, 0, 0), RGB(10, 0, 0), 10},   // ten steps of red
        {gsHorizontal, RGB(0, 0, 0), RGB(255, 0, 0), 100}, // limited by the width
        {gsVertical, RGB(0, 0, 0), RGB(255, 0, 0), 50},    // limited by the height
        {gsSquare, RGB(0, 0, 0), RGB(255, 0, 0), 50},      // limited by half the larger side
        {gsBottomRight, RGB(0, 0, 0), RGB(255, 0, 0), 100},
    };
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        FillGradient(canvas, Rect(0, 0, 100, 50), c.style, pmCopy, c.from, c.to);
        int shapes = canvas.Count("Rectangle") + canvas.Count("Ellipse");
        EXPECT_EQ(shapes, c.shapes) << "style " << int(c.style);
    }
}

TEST(PaintCalls, GradientBandsAreDrawnWithoutPenAndCoverTheirArea)
{
    TRecordingCanvas canvas;
    FillGradient(canvas, Rect(10, 20, 14, 30), gsHorizontal, pmXor, RGB(0, 0, 0), RGB(3, 0, 0));
    // Red 0 to 3: three steps (the largest channel difference), colours 0, 1
    // and 3, bands of 1, 2 and 1 pixels. Each rectangle is one larger, as a
    // figure without a pen fills one less.
    const QStringList expected = {
        "Rectangle 10 20 12 31 pen=0/1/5/mode14 brush=0/0",
        "Rectangle 11 20 14 31 pen=0/1/5/mode14 brush=1/0",
        "Rectangle 13 20 15 31 pen=0/1/5/mode14 brush=3/0",
    };
    EXPECT_EQ(canvas.Calls.join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_EQ(canvas.Pen().Mode, pmCopy) << "the pen mode is put back";
}

TEST(PaintCalls, BitmapFillAsksForOneBlockTransfer)
{
    TRecordingCanvas canvas;
    TBitmap bmp(3, 2);
    bmp.SetTransparentColor(clWhite);
    PaintBitmapFill(canvas, Rect(5, 5, 30, 25), Rect(9, 8, 40, 40), true, 100, nullptr, bdTile, bmp);
    ASSERT_EQ(canvas.Count("StretchBitmap"), 1);
    EXPECT_EQ(canvas.Calls.filter("StretchBitmap").first(),
        QStringLiteral("StretchBitmap 9 8 30 25 from 1 1 22 18 mask %1").arg(clWhite));
}

TEST(PaintCalls, SelectClipPathRegionUsesThePathAsClip)
{
    TRecordingCanvas canvas;
    canvas.BeginPath();
    canvas.Rectangle(0, 0, 5, 5);
    canvas.EndPath();
    std::optional<TRegion> previous = SelectClipPathRegion(canvas);
    EXPECT_FALSE(previous.has_value());
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 4, 4)) << "the area of the figure without its pen";
    EXPECT_EQ(canvas.Calls.filter("Rectangle").size(), 0) << "the figure went into the path, not to the recorder";
}
