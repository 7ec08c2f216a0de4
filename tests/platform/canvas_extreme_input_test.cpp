// Hostile input to the QPainter canvas, regions and bitmaps: coordinates at
// the ends of the 32-bit range, reversed and empty rectangles, zero-size and
// huge bitmaps, nonsense colours. Nothing may crash, hang or write outside the
// image; what lands on the image must still follow the pixel rules.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/canvas_fixture.h"
#include "platform/qt_canvas.h"
#include "platform/region.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

using namespace varnex;

namespace {

using CanvasReviewTest = varnex::test::TCanvasFixture;

// Min and Max are the ends of int32_t; they serve as coordinates, corner sizes, arc ends, angles
// and bitmap sizes, and their difference does not fit in 32 bits (Max - Min is 4294967295).
constexpr int32_t Min = INT32_MIN;
constexpr int32_t Max = INT32_MAX;

} // namespace

TEST_F(CanvasReviewTest, FiguresAtTheEndsOfTheCoordinateRangeDoNotCrash)
{
    // The rectangles include one spanning the whole range, a reversed one whose Right and Bottom
    // lie below Left and Top, zero-width and empty ones such as {10, 10, 10, 10}, one-pixel ones
    // at each end of the range, and ones only partly on the 40 x 30 image.
    const TRect rects[] = {
        {Min, Min, Max, Max},
        {Max, Max, Min, Min},
        {Min, 0, Min, 10},
        {Max - 1, Max - 1, Max, Max},
        {Min, Min, Min + 1, Min + 1},
        {-5, -5, 5, 5},
        {10, 10, 10, 10},
        {0, 0, Max, 20},
    };
    // Pen widths 0 and 1 are thin; 1000 is far wider than the image, so even a figure beyond the
    // image edge can reach into it.
    for (int width : {0, 1, 3, 1000}) {
        for (const TRect& r : rects) {
            // A fresh white image for each rectangle and width, so the white count after Done
            // reflects only this rectangle's figures.
            Reset(40, 30);
            TCanvas& c = *Canvas;
            c.Pen().Width = width;
            c.Pen().Color = clBlack;
            c.Brush().Color = clRed;
            c.Rectangle(r);
            c.Ellipse(r);
            c.RoundRect(r.Left, r.Top, r.Right, r.Bottom, Max, Min);
            c.Arc(r.Left, r.Top, r.Right, r.Bottom, Min, Max, Max, Min);
            c.Pie(r.Left, r.Top, r.Right, r.Bottom, 0, 0, 0, 0);
            c.Chord(r.Left, r.Top, r.Right, r.Bottom, Max, Max, Min, Min);
            c.ArcTo(r.Left, r.Top, r.Right, r.Bottom, 1, 1, Max, Max);
            c.FillRect(r);
            c.FrameRect(r);
            c.InvertRect(r);
            c.DrawFocusRect(r);
            c.MoveTo(r.Left, r.Top);
            c.LineTo(r.Right, r.Bottom);
            const TPoint poly[] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
            c.Polygon(poly, 4);
            c.Polyline(poly, 4);
            c.PolyBezier(poly, 4);
            // The same rectangle is drawn again under an inside-frame pen and then a dotted pen.
            c.Pen().Style = psInsideFrame;
            c.Rectangle(r);
            c.Ellipse(r);
            c.Pen().Style = psDot;
            c.Rectangle(r);
            // Painting is finished here so the pixels are final before they are counted.
            Done();
            // A figure that lies wholly off the image, its pen included, leaves
            // it untouched; one with an area that reaches into it paints.
            const int64_t left = std::min<int64_t>(r.Left, r.Right), right = std::max<int64_t>(r.Left, r.Right);
            // Bounds are taken in int64_t so that ordering a reversed rectangle and adding the pen
            // width cannot overflow; for {Max, Max, Min, Min}, left is Min and right is Max.
            const int64_t top = std::min<int64_t>(r.Top, r.Bottom), bottom = std::max<int64_t>(r.Top, r.Bottom);
            // The pen width widens the rectangle on every side. For {Max - 1, Max - 1, Max, Max}
            // at width 1000, left - width is 2147482646, which is at least 40, so the rectangle
            // counts as off the image.
            const bool offImage = right + width < 0 || left - width >= 40 || bottom + width < 0 || top - width >= 30;
            // Zero-width or zero-height rectangles, such as {Min, 0, Min, 10} when not off the
            // image, get neither expectation, since whether they paint is left open.
            const bool hasArea = left < right && top < bottom;
            if (offImage) {
                // 40 * 30 = 1200 is every pixel of the image, so nothing at all may have been
                // drawn.
                EXPECT_EQ(Count(clWhite), 40 * 30) << "width " << width << " rect " << left << "," << top;
            } else if (hasArea) {
                // At least one pixel must have left white.
                EXPECT_LT(Count(clWhite), 40 * 30) << "width " << width << " rect " << left << "," << top;
            }
        }
    }
}

TEST_F(CanvasReviewTest, LinesFromFarOutsideStillHitTheRightPixels)
{
    // A horizontal line from far left to far right crosses the whole row.
    Canvas->MoveTo(Min, 5);
    Canvas->LineTo(Max, 5);
    // A vertical line at x = 10 spanning the whole range, crossing the horizontal one at (10, 5).
    Canvas->MoveTo(10, Min);
    Canvas->LineTo(10, Max);
    Done();
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(Px(x, 5), clBlack) << x;
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(Px(10, y), clBlack) << y;
    // 40 + 30 - 1 = 69: row 5 has 40 pixels and column 10 has 30, and the two share (10, 5), so
    // any black pixel beyond the two lines fails.
    EXPECT_EQ(Count(clBlack), 40 + 30 - 1);
}

TEST_F(CanvasReviewTest, PathsWithHugeFiguresDoNotHang)
{
    TCanvas& c = *Canvas;
    c.BeginPath();
    c.Rectangle(Min, Min, Max, Max);
    // An ellipse with a radius of 100000000 forces FlattenPath to turn a very long curve into line
    // segments.
    c.Ellipse(-100000000, -100000000, 100000000, 100000000);
    c.EndPath();
    c.FlattenPath();
    TCanvasPath path = c.GetPath();
    EXPECT_FALSE(path.Empty());
    c.BeginPath();
    c.Rectangle(Min, Min, Max, Max);
    c.EndPath();
    // The clip is replaced by a path covering the whole coordinate range, so it contains every
    // image pixel and the fill below must cover all 1200.
    c.SelectClipPath(rcCopy);
    c.Brush().Color = clRed;
    c.FillRect({0, 0, 40, 30});
    Done();
    EXPECT_EQ(Count(clRed), 40 * 30);
}

TEST_F(CanvasReviewTest, NonsenseColoursAndStylesDoNotCrash)
{
    // clNone, clDefault and arbitrary 32-bit values, each used as pen, brush and font colour and
    // passed to the three conversion functions.
    const TColor colours[] = {clNone, clDefault, TColor(0xFFFFFFFF), TColor(0x80000000), TColor(0x800000FF),
        TColor(0x7FFFFFFF), TColor(0x02FFFFFF), TColor(0x01000010), TColor(0xFF000000)};
    for (TColor col : colours) {
        TCanvas& c = *Canvas;
        c.Pen().Color = col;
        c.Brush().Color = col;
        c.Font().Color = col;
        // Integers are cast to the style, mode, cap and join enums, so the canvas receives values
        // it may not name.
        c.Pen().Style = TPenStyle(200);
        c.Pen().Mode = TPenMode(200);
        c.Brush().Style = TBrushStyle(200);
        c.Pen().EndCap = TPenEndCap(77);
        c.Pen().Join = TPenJoin(77);
        c.Rectangle(1, 1, 20, 20);
        c.MoveTo(0, 0);
        c.LineTo(30, 20);
        c.FillRect({2, 2, 8, 8});
        c.TextOut(3, 3, QStringLiteral("Ab"));
        c.SetPixel(1, 1, col);
        (void)ColorToRGB(col);
        (void)ColorToQRgb(col);
        (void)ColorToQColor(col);
        // Pen and brush are reset so the next colour, and the final fill, start from default
        // styles.
        c.Pen() = TPen();
        c.Brush() = TBrush();
    }
    // The canvas still paints plainly afterwards.
    Canvas->Brush().Color = clRed;
    Canvas->FillRect({30, 20, 40, 30});
    Done();
    // FillRect excludes its right and bottom edges, so (39, 29) is the last pixel of {30, 20, 40,
    // 30}.
    EXPECT_EQ(Px(35, 25), clRed);
    EXPECT_EQ(Px(39, 29), clRed);
}

// Found by the picture stream fuzzer: a metafile font turned by the most
// negative escapement overflowed when the angle was negated.
TEST_F(CanvasReviewTest, TextTurnedByAnyAngleDoesNotOverflow)
{
    // Negating Min cannot be represented in int32_t; the other values are the largest positive, a
    // small negative and a large multiple of a full turn.
    for (const int32_t orientation : {Min, Max, -1, 3600 * 1000}) {
        TCanvas& c = *Canvas;
        c.Font().Orientation = orientation;
        c.TextOut(20, 15, QStringLiteral("Ab"));
        c.BeginPath(); // text as outlines
        c.TextOut(20, 15, QStringLiteral("Ab"));
        c.EndPath();
        // Fills the text outlines collected in the path.
        c.FillPath();
    }
}

TEST_F(CanvasReviewTest, BitmapsOfZeroAndHugeSizes)
{
    TBitmap empty;
    TBitmap zero(0, 0);
    // A negative width must also give an empty bitmap.
    TBitmap negative(-5, 10);
    EXPECT_TRUE(empty.Empty());
    EXPECT_TRUE(zero.Empty());
    EXPECT_TRUE(negative.Empty());
    TBitmap small(4, 4);
    small.Fill(clRed);
    // Each bitmap, empty ones included, goes through every drawing call with extreme, reversed or
    // oversized destination and source rectangles.
    for (const TBitmap* b : {&empty, &zero, &negative, &small}) {
        Canvas->Draw(Min, Min, *b);
        Canvas->Draw(5, 5, *b);
        Canvas->StretchDraw({Min, Min, Max, Max}, *b);
        Canvas->StretchDraw({10, 10, 0, 0}, *b);
        Canvas->StretchDraw({0, 0, 10, 10}, *b, {Min, Min, Max, Max});
        Canvas->DrawMasked({0, 0, 10, 10}, *b, {-3, -3, 100, 100}, clRed);
        // The mask is the empty bitmap in every case.
        Canvas->DrawWithMask({0, 0, 10, 10}, *b, {0, 0, 4, 4}, empty);
        Canvas->AlphaBlend({0, 0, 10, 10}, b->Image(), {0, 0, 4, 4}, 50);
        // Besides 50, the constant alpha is set to both ends of int32_t.
        Canvas->AlphaBlend({0, 0, 10, 10}, b->Image(), {0, 0, 4, 4}, Max);
        Canvas->AlphaBlend({0, 0, 10, 10}, b->Image(), {0, 0, 4, 4}, Min);
    }
    // No pixels are checked; the calls only have to return.
    Done();
}

TEST(BitmapReviewTest, ResizingToAnImpossibleSizeLeavesAnEmptyBitmap)
{
    TBitmap b(4, 4);
    b.Fill(clRed);
    // Max by Max is about 4.6e18 pixels.
    b.SetSize(Max, Max);
    // The pixels could not be had: the bitmap is empty, nothing was written.
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.GetPixel(0, 0), clNone);
    // Writing to the empty bitmap must not touch memory.
    b.SetPixel(Max - 1, Max - 1, clBlue);
    b.Fill(clBlue);
    // Max by 2 is 4294967294 pixels; whether it is allocated is not checked, only that the calls
    // below return.
    TBitmap c(Max, 2);
    c.SetPixel(0, 0, clRed);
    (void)c.TransparentColor();
}

TEST(RegionReviewTest, RectangleRegionsAtTheEndsOfTheRange)
{
    const TRect rects[] = {{Min, Min, Max, Max}, {Max, Max, Min, Min}, {0, 0, Max, 1}, {Min, 0, 0, 1}};
    for (const TRect& r : rects) {
        TRegion a(r);
        // The region is empty exactly when the rectangle is reversed or zero-sized: {Max, Max,
        // Min, Min} is empty, {0, 0, Max, 1} is not.
        EXPECT_EQ(a.IsEmpty(), r.Left >= r.Right || r.Top >= r.Bottom);
        if (!a.IsEmpty()) {
            // The right edge is exclusive, so (0, 0) lies outside {Min, 0, 0, 1}; for a Left of
            // Min, the point (-1, 0) is used instead.
            EXPECT_TRUE(a.Contains(r.Left == Min ? -1 : 0, 0));
        }
        (void)a.GetBox();
        (void)a.Rects();
        // Shifting by Max pushes coordinates past the range; no result is checked.
        a.Offset(Max, Max);
    }
}

TEST_F(CanvasReviewTest, XorAndNotTwiceRestoreTheImageForEveryFigureAndPen)
{
    // A rubber band is drawn and wiped by drawing it again: every pixel must be
    // set exactly once per drawing, also where the pen and the brush meet and
    // where a wide or dashed pen turns a corner.
    const TPoint poly[] = {{3, 3}, {30, 5}, {20, 25}, {5, 20}, {15, 10}};
    using Draw = void (*)(TCanvas&, const TPoint*);
    // Captureless lambdas convert to plain function pointers; only Polygon and Polyline use the
    // points.
    const Draw figures[] = {
        [](TCanvas& c, const TPoint*) { c.Rectangle(4, 4, 33, 24); },
        [](TCanvas& c, const TPoint*) { c.Ellipse(4, 4, 33, 24); },
        [](TCanvas& c, const TPoint*) { c.RoundRect(4, 4, 33, 24, 9, 7); },
        [](TCanvas& c, const TPoint* p) { c.Polygon(p, 5); },
        [](TCanvas& c, const TPoint* p) { c.Polyline(p, 5); },
        [](TCanvas& c, const TPoint*) { c.Pie(4, 4, 33, 24, 30, 2, 2, 20); },
        [](TCanvas& c, const TPoint*) { c.Chord(4, 4, 33, 24, 30, 2, 2, 20); },
        [](TCanvas& c, const TPoint*) { c.Arc(4, 4, 33, 24, 30, 2, 2, 20); },
        [](TCanvas& c, const TPoint*) {
            c.MoveTo(2, 28);
            c.LineTo(37, 1);
        },
    };
    struct PenCase {
        int32_t width;
        TPenStyle style;
        bool geometric;
    } pens[] = {
        {1, psSolid, false}, {1, psDot, false}, {3, psSolid, false}, {4, psDash, true}, {5, psInsideFrame, false}};
    // Counts figures for the failure message only.
    int index = 0;
    for (Draw draw : figures) {
        for (const PenCase& pen : pens) {
            for (TBrushStyle brush : {bsSolid, bsClear, bsDiagCross}) {
                for (TPenMode mode : {pmXor, pmNot}) {
                    // Each combination starts on a fresh image. The background's channels stay
                    // within 0..255 (39 * 6 = 234, 29 * 8 = 232).
                    Reset(40, 30);
                    // A background that is not uniform, so that a doubled pixel shows.
                    for (int y = 0; y < 30; ++y)
                        for (int x = 0; x < 40; ++x)
                            Image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
                    // The untouched image, for comparing after both drawings.
                    const QImage before = Image.copy();
                    Canvas->Pen().Width = pen.width;
                    Canvas->Pen().Style = pen.style;
                    Canvas->Pen().Geometric = pen.geometric;
                    Canvas->Pen().Color = TColor(0x00336699);
                    Canvas->Pen().Mode = mode;
                    Canvas->Brush().Style = brush;
                    Canvas->Brush().Color = TColor(0x00CC5511);
                    draw(*Canvas, poly);
                    // XOR by a value v twice returns any pixel p, since p ^ v ^ v == p, and pmNot
                    // inverts twice. So the image comes back only if both drawings touch the same
                    // pixels with the same colours.
                    draw(*Canvas, poly);
                    Done();
                    int changed = 0;
                    for (int y = 0; y < 30; ++y)
                        for (int x = 0; x < 40; ++x)
                            changed += Image.pixel(x, y) != before.pixel(x, y);
                    // Reports the figure, pen, brush and mode of the failing combination.
                    EXPECT_EQ(changed, 0) << "figure " << index << " pen " << pen.width << "/" << int(pen.style)
                                          << " brush " << int(brush) << " mode " << int(mode);
                }
            }
        }
        ++index;
    }
}
