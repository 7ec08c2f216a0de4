// Pixel tests of the QPainter canvas: every figure is drawn into a QImage and
// the pixels are checked against the drawing rules the painting code relies on
// (exclusive right and bottom, end point left out, inside-frame pens, pen modes,
// hatches, clipping, paths, text, bitmaps).
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/canvas_fixture.h"
#include "platform/qt_canvas.h"
#include "tests/support/platform/recording_canvas.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using namespace varnex;

namespace {

using CanvasTest = varnex::test::TCanvasFixture;

} // namespace

// ---------------------------------------------------------------- lines and pens

TEST_F(CanvasTest, LineLeavesOutItsEndPointAndMovesThePen)
{
    // The first segment sets x 2..11 on row 3 and leaves out (12,3). The second segment starts
    // there and sets it, so row 3 shows eleven marks from x 2 to 12. Column 12 holds y 3..7, and
    // (12,8) is left out.
    Canvas->MoveTo(2, 3);
    Canvas->LineTo(12, 3);
    // PenPos follows the end point even though that pixel is not drawn.
    EXPECT_EQ(Canvas->PenPos(), Point(12, 3));
    Canvas->LineTo(12, 8);
    Done();
    EXPECT_EQ(Row(3).substr(0, 14), "..###########.") << "the second line starts at (12, 3)";
    EXPECT_EQ(Column(12).substr(0, 10), "...#####..");
}

TEST_F(CanvasTest, PolylineSetsEveryJointOnceAndLeavesOutTheLastPoint)
{
    // Drawn twice with XOR: a joint set twice would come back white.
    Canvas->Pen().Mode = pmXor;
    // White XORed over the white background turns a pixel black. A second toggle of the same pixel
    // would bring it back to white.
    Canvas->Pen().Color = clWhite;
    const TPoint pts[] = {{2, 2}, {10, 2}, {10, 8}, {2, 8}};
    // Expected count: (2,2)..(9,2) is 8 pixels, (10,2)..(10,7) is 6 and (10,8)..(3,8) is 8. Each
    // joint belongs only to the segment that starts there, and (2,8) is never drawn, which gives
    // 22.
    Canvas->Polyline(pts, 4);
    Done();
    EXPECT_EQ(Px(10, 2), clBlack);
    EXPECT_EQ(Px(10, 8), clBlack);
    EXPECT_EQ(Px(2, 8), clWhite) << "last point left out";
    EXPECT_EQ(Count(clBlack), 8 + 6 + 8);
}

TEST_F(CanvasTest, PenWidths)
{
    // rows is the expected height of the ink's bounding box for each pen width. Widths 0 and 1
    // both give a single row.
    struct Case {
        int width;
        bool geometric;
        int rows;
    } cases[] = {{0, false, 1}, {1, false, 1}, {2, false, 2}, {3, false, 3}, {5, true, 5}, {8, true, 8}};
    for (const Case& c : cases) {
        Reset(40, 30);
        Canvas->Pen().Width = c.width;
        Canvas->Pen().Geometric = c.geometric;
        // With flat caps a geometric pen ends exactly at the end points. The line from x 10 to 30
        // (30 excluded) therefore gives a box 20 wide.
        Canvas->Pen().EndCap = pecFlat;
        Canvas->MoveTo(10, 15);
        Canvas->LineTo(30, 15);
        Done();
        TRect box = BoxOf(clBlack);
        EXPECT_EQ(box.Height(), c.rows) << "width " << c.width;
        if (c.geometric) {
            EXPECT_EQ(box.Width(), 20) << "flat ends at the end points, width " << c.width;
        }
    }
}

TEST_F(CanvasTest, CosmeticDashPatterns)
{
    // Each pattern is row 1 of a line from x 0 to 40. Dot is 3 on and 3 off, dash is 18 on and 6
    // off, dash-dot is 9, 6, 3, 6 and dash-dot-dot is 9, 3, 3, 3, 3, 3, each repeated from x 0.
    struct Case {
        TPenStyle style;
        const char* pattern;
    } cases[] = {
        {psSolid, "########################################"},
        {psDot, "###...###...###...###...###...###...###."},
        {psDash, "##################......################"},
        {psDashDot, "#########......###......#########......#"},
        {psDashDotDot, "#########...###...###...#########...###."},
        {psClear, "........................................"},
    };
    for (const Case& c : cases) {
        Reset(40, 3);
        Canvas->Pen().Style = c.style;
        // A clear brush leaves the gaps between dashes in the background colour. Under a solid
        // brush they take the brush colour instead (see
        // DashGapsTakeTheBrushColourOverASolidBrush).
        Canvas->Brush().Style = bsClear;
        Canvas->MoveTo(0, 1);
        Canvas->LineTo(40, 1);
        Done();
        EXPECT_EQ(Row(1), c.pattern) << "style " << int(c.style);
    }
}

TEST_F(CanvasTest, LinesReachingFarOffTheDeviceKeepTheirPixelsAndDashes)
{
    // Far ends are not walked pixel by pixel (this would take seconds), yet the
    // visible pixels and the dash phase are those of the whole line.
    Canvas->MoveTo(-100000000, 15);
    Canvas->LineTo(100000000, 15);
    Canvas->Pen().Style = psDot;
    Canvas->Brush().Style = bsClear;
    // This dotted line starts 3001 pixels left of the device, so its phase at x 0 is 3001 mod 6 =
    // 1. Pixels x 0 and 1 are on, x 2..4 are off, and x 5 starts the next dot.
    Canvas->MoveTo(-3001, 28);
    Canvas->LineTo(40, 28);
    Canvas->Pen().Style = psDash;
    // The dashed polyline runs mostly off the 40x30 device. Its visible pixels are compared below
    // against the same polyline drawn whole on a large image.
    const TPoint far[] = {{-500, -300}, {500, 300}, {-400, 350}};
    Canvas->Polyline(far, 3);
    Done();
    EXPECT_EQ(Row(15), std::string(40, '#'));
    std::string dots;
    for (int x = 0; x < 40; ++x)
        dots += (x + 3001) % 6 < 3 ? '#' : '.';
    EXPECT_EQ(Row(28), dots);

    // The same polyline on a canvas holding all of it.
    QImage whole(1001, 701, QImage::Format_RGB32);
    whole.fill(0xFFFFFFFF);
    {
        TQtCanvas big(&whole);
        big.SetWindowOrigin(Point(-500, -300));
        big.Pen().Style = psDash;
        big.Brush().Style = bsClear;
        big.Polyline(far, 3);
    }
    // Rows 0..27, except row 15, hold only the dashed polyline on the small canvas. They must
    // match the corresponding part of the whole image pixel for pixel.
    for (int y = 0; y < 28; ++y) {
        if (y == 15)
            continue;
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Px(x, y), QColorToColor(whole.pixelColor(x + 500, y + 300))) << x << "," << y;
    }
}

TEST_F(CanvasTest, DashGapsTakeTheBrushColourOverASolidBrush)
{
    Reset(40, 3);
    // A dot pen is drawn over a solid red brush: the dots come out black and the gaps between them
    // red.
    Canvas->Pen().Style = psDot;
    Canvas->Brush().Color = clRed;
    Canvas->MoveTo(0, 1);
    Canvas->LineTo(12, 1);
    Done();
    EXPECT_EQ(Row(1).substr(0, 12), "###...###...");
    // Row 1 is read with red as the mark colour. Over the first 12 pixels it is the exact
    // complement of the dots.
    EXPECT_EQ(Row(1, clRed).substr(0, 12), "...###...###");
}

TEST_F(CanvasTest, GeometricDashesScaleWithTheWidth)
{
    Reset(60, 10);
    // A width-3 geometric pen with square caps turns each dot into a 3x3 block with 3-pixel gaps
    // along the line. Rows 4 to 6 come out identical.
    Canvas->Pen().Width = 3;
    Canvas->Pen().Geometric = true;
    Canvas->Pen().Style = psDot;
    Canvas->Pen().EndCap = pecSquare;
    Canvas->Brush().Style = bsClear;
    Canvas->MoveTo(0, 5);
    Canvas->LineTo(30, 5);
    Done();
    EXPECT_EQ(Row(5).substr(0, 18), "###...###...###...");
    EXPECT_EQ(Row(4), Row(5));
    EXPECT_EQ(Row(6), Row(5));
}

TEST_F(CanvasTest, WideNonGeometricPenDrawsDashedStylesSolid)
{
    // A 3-wide cosmetic pen ignores psDash: every pixel from x 5 to 34 on row 10 is black.
    Canvas->Pen().Width = 3;
    Canvas->Pen().Style = psDash;
    Canvas->Brush().Style = bsClear;
    Canvas->MoveTo(5, 10);
    Canvas->LineTo(35, 10);
    Done();
    for (int x = 5; x < 35; ++x)
        EXPECT_EQ(Px(x, 10), clBlack) << x;
}

TEST_F(CanvasTest, EndCaps)
{
    // left and right are the expected box edges for a 7-wide pen drawn from x 10 to 30, with a
    // tolerance of 1. Square caps extend half the width, 3 pixels, past each end (7 to 33). Round
    // caps reach as far but leave the box's corner pixel empty. Flat caps stop at the end points.
    struct Case {
        TPenEndCap cap;
        int left;
        int right;
        bool cornerSet;
    } cases[] = {
        {pecFlat, 10, 30, true},
        {pecSquare, 7, 33, true},
        {pecRound, 7, 33, false},
    };
    for (const Case& c : cases) {
        Reset(40, 30);
        Canvas->Pen().Width = 7;
        Canvas->Pen().Geometric = true;
        Canvas->Pen().EndCap = c.cap;
        Canvas->MoveTo(10, 15);
        Canvas->LineTo(30, 15);
        Done();
        TRect box = BoxOf(clBlack);
        EXPECT_NEAR(box.Left, c.left, 1) << "cap " << int(c.cap);
        EXPECT_NEAR(box.Right, c.right, 1) << "cap " << int(c.cap);
        EXPECT_EQ(Px(box.Left, box.Top) == clBlack, c.cornerSet) << "cap " << int(c.cap);
    }
}

// ---------------------------------------------------------------- figures

TEST_F(CanvasTest, RectangleExcludesRightAndBottom)
{
    Canvas->Brush().Color = clRed;
    Canvas->Rectangle(2, 3, 12, 9);
    Done();
    // BoxOf has an exclusive right and bottom, as the white Px(12,5) shows. The outline therefore
    // covers x 2..11 and y 3..8, and the red fill sits one pixel inside it, at x 3..10 and y 4..7.
    EXPECT_EQ(BoxOf(clBlack), Rect(2, 3, 12, 9));
    EXPECT_EQ(BoxOf(clRed), Rect(3, 4, 11, 8));
    EXPECT_EQ(Px(12, 5), clWhite);
}

TEST_F(CanvasTest, FigureWithoutPenIsOnePixelSmaller)
{
    // With psClear the rectangle fills x 2..10 (Px(11,5) stays white). The ellipse from 20 to 30
    // ends at x 28 and y 11. Each figure loses its last column and row compared with a figure
    // drawn with an outline.
    Canvas->Pen().Style = psClear;
    Canvas->Brush().Color = clRed;
    Canvas->Rectangle(2, 3, 12, 9);
    Canvas->Ellipse(20, 3, 30, 13);
    Done();
    EXPECT_EQ(Count(clBlack), 0);
    TRect box = BoxOf(clRed);
    EXPECT_EQ(box.Left, 2);
    EXPECT_EQ(box.Top, 3);
    EXPECT_EQ(box.Right, 29);
    EXPECT_EQ(box.Bottom, 12);
    EXPECT_EQ(Px(11, 5), clWhite);
    EXPECT_EQ(Px(10, 5), clRed);
}

TEST_F(CanvasTest, FillRectUsesTheBrushAndExcludesRightAndBottom)
{
    Canvas->Brush().Color = clBlue;
    Canvas->Pen().Mode = pmXor; // FillRect does not use the pen mode
    Canvas->FillRect(Rect(5, 5, 15, 10));
    Done();
    EXPECT_EQ(BoxOf(clBlue), Rect(5, 5, 15, 10));
    // A 10 by 5 rectangle fills exactly 50 pixels, and the XOR pen mode leaves them plain blue.
    EXPECT_EQ(Count(clBlue), 50);
}

TEST_F(CanvasTest, EllipseTouchesItsRectangleInside)
{
    Canvas->Brush().Style = bsClear;
    Canvas->Ellipse(5, 4, 25, 20);
    Done();
    EXPECT_EQ(BoxOf(clBlack), Rect(5, 4, 25, 20));
    // With bsClear only the outline is drawn, so the centre stays white.
    EXPECT_EQ(Px(15, 12), clWhite);
    EXPECT_EQ(Px(5, 4), clWhite) << "corner outside the ellipse";
}

TEST_F(CanvasTest, HugeEllipseDrawsItsVisiblePart)
{
    // Far larger than the device (a picture zoomed far in): its left end
    // crosses the image as an almost upright line at x = 10.
    Canvas->Brush().Color = clRed;
    // The centre lies at x 5000010 and y 7.5. Near the image, the left end of the outline is
    // almost vertical at x 10, with the red fill starting to its right. Rows 5 to 20 are sampled.
    Canvas->Ellipse(10, -5000000, 10000010, 5000015);
    Done();
    for (int y = 5; y < 25; y += 5) {
        EXPECT_EQ(Px(10, y), clBlack) << y;
        EXPECT_EQ(Px(9, y), clWhite) << y;
        EXPECT_EQ(Px(12, y), clRed) << y;
    }
}

TEST_F(CanvasTest, EllipseOutlineIsSymmetricAndHoldsItsFill)
{
    // The cases include degenerate sizes (1x1, 2x2, 3x1 and 1x7), where the outline alone fills
    // the whole box.
    for (TRect r :
        {Rect(2, 2, 22, 16), Rect(5, 3, 36, 28), Rect(0, 0, 40, 30), Rect(10, 10, 17, 13), Rect(3, 1, 24, 22),
            Rect(10, 10, 11, 11), Rect(10, 10, 12, 12), Rect(10, 10, 13, 11), Rect(2, 2, 3, 9), Rect(4, 4, 8, 8)}) {
        Reset(40, 30);
        Canvas->Brush().Color = clRed;
        Canvas->Ellipse(r);
        Done();
        EXPECT_EQ(BoxOf(clBlack), r) << "the outline touches its rectangle inside";
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                // mx and my mirror x and y inside the rectangle. For Rect(2, 2, 22, 16), x 2
                // mirrors to 21 and y 2 mirrors to 15.
                const int mx = r.Left + r.Right - 1 - x, my = r.Top + r.Bottom - 1 - y;
                ASSERT_EQ(Px(x, y) == clBlack, Px(mx, y) == clBlack) << "left-right at " << x << "," << y;
                ASSERT_EQ(Px(x, y) == clBlack, Px(x, my) == clBlack) << "top-bottom at " << x << "," << y;
                if (Px(x, y) == clRed) {
                    // The fill never touches the outside.
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                        ASSERT_NE(Px(x + dx, y + dy), clWhite) << x << "," << y;
                }
            }
    }
}

TEST_F(CanvasTest, InsideFramePenStaysInsideTheRectangle)
{
    for (int width : {2, 3, 4, 5}) {
        for (bool ellipse : {false, true}) {
            Reset(40, 30);
            Canvas->Pen().Width = width;
            Canvas->Pen().Style = psInsideFrame;
            Canvas->Brush().Color = clRed;
            if (ellipse)
                Canvas->Ellipse(5, 5, 35, 25);
            else
                Canvas->Rectangle(5, 5, 35, 25);
            Done();
            EXPECT_EQ(BoxOf(clBlack), Rect(5, 5, 35, 25)) << "width " << width << " ellipse " << ellipse;
            // The pen is as wide as asked, inside the left edge.
            std::string row = Row(15);
            // With width 3, for example, columns 5, 6 and 7 of row 15 are black and column 8 is
            // the first red one.
            EXPECT_EQ(row.substr(5, size_t(width)), std::string(size_t(width), '#')) << width;
            EXPECT_EQ(Px(5 + width, 15), clRed) << width;
        }
    }
}

TEST_F(CanvasTest, CentredWidePenStraddlesTheOutline)
{
    Canvas->Pen().Width = 3;
    Canvas->Brush().Style = bsClear;
    Canvas->Rectangle(5, 5, 35, 25);
    Done();
    // A 3-wide centred pen reaches one pixel beyond the outline on each side, covering pixels
    // 4..35 by 4..25.
    EXPECT_EQ(BoxOf(clBlack), Rect(4, 4, 36, 26));
}

TEST_F(CanvasTest, PolygonFillModes)
{
    // A five-pointed star drawn in one stroke: its centre is inside twice.
    const TPoint star[] = {{20, 2}, {31, 27}, {4, 11}, {36, 11}, {9, 27}};
    for (TPolyFillMode mode : {pfmAlternate, pfmWinding}) {
        Reset(40, 30);
        Canvas->Pen().Style = psClear;
        Canvas->Brush().Color = clRed;
        Canvas->SetPolyFillMode(mode);
        Canvas->Polygon(star, 5);
        Done();
        // The centre (20,15) lies inside the star twice. Winding mode fills it and alternate mode
        // leaves it white, while (20,6) in the top point is filled in both modes.
        EXPECT_EQ(Px(20, 15) == clRed, mode == pfmWinding) << "mode " << mode;
        EXPECT_EQ(Px(20, 6), clRed);
    }
}

TEST_F(CanvasTest, PolyPolygonHolesUnderAlternate)
{
    // An outer square 2..30 by 2..26 and an inner square 10..20 by 10..18 are drawn. No fill mode
    // is set, so the canvas's default applies, and the inner square comes out as a hole.
    const TPoint pts[] = {{2, 2}, {30, 2}, {30, 26}, {2, 26}, {10, 10}, {20, 10}, {20, 18}, {10, 18}};
    const int counts[] = {4, 4};
    Canvas->Pen().Style = psClear;
    Canvas->Brush().Color = clRed;
    Canvas->PolyPolygon(pts, counts, 2);
    Done();
    EXPECT_EQ(Px(5, 5), clRed);
    EXPECT_EQ(Px(15, 14), clWhite);
}

TEST_F(CanvasTest, RoundRectCornersAreCut)
{
    Canvas->Brush().Color = clRed;
    // The 10x10 corner ellipses cut the corners: (5,5) stays white, while the middles of the top
    // and left edges lie on the outline.
    Canvas->RoundRect(5, 5, 35, 25, 10, 10);
    Done();
    EXPECT_EQ(BoxOf(clBlack), Rect(5, 5, 35, 25));
    EXPECT_EQ(Px(5, 5), clWhite);
    EXPECT_EQ(Px(20, 5), clBlack);
    EXPECT_EQ(Px(5, 15), clBlack);
}

TEST_F(CanvasTest, PieArcAndChordRunCounterClockwiseFromStartToEnd)
{
    // Quarter from the ray to the right (3 o'clock) to the ray up (12 o'clock).
    Canvas->Pen().Style = psClear;
    Canvas->Brush().Color = clRed;
    // The centre is (20,15). The start ray towards (40,15) points right and the end ray towards
    // (20,0) points up. Going counter-clockwise from start to end therefore covers the upper right
    // quarter.
    Canvas->Pie(0, 0, 40, 30, 40, 15, 20, 0);
    Done();
    EXPECT_EQ(Px(28, 8), clRed) << "upper right";
    EXPECT_EQ(Px(12, 8), clWhite) << "upper left";
    EXPECT_EQ(Px(28, 22), clWhite) << "lower right";

    Reset(40, 30);
    Canvas->Brush().Color = clRed;
    // The chord joins the points where the two rays meet the ellipse. Only the segment between the
    // chord and the arc is filled, which includes (32,6).
    Canvas->Chord(0, 0, 40, 30, 40, 15, 20, 0); // chord from right to top
    Done();
    EXPECT_EQ(Px(32, 6), clRed);
    EXPECT_EQ(Px(22, 12), clWhite) << "below the chord";

    Reset(40, 30);
    // With start ray (20,0) and end ray (40,15), the counter-clockwise sweep covers three
    // quarters: upper left, lower left and lower right. The box of the ink is therefore the whole
    // rectangle.
    Canvas->Arc(0, 0, 40, 30, 20, 0, 40, 15); // from the top round the left to the right
    Done();
    EXPECT_EQ(Px(0, 14), clBlack) << "left end of the ellipse is on the arc";
    EXPECT_EQ(BoxOf(clBlack), Rect(0, 0, 40, 30)) << "from the top over the left and the bottom to the right";
    EXPECT_NE(Px(34, 4), clBlack) << "upper right quarter is not on the arc";
}

TEST_F(CanvasTest, ArcToMovesThePenToTheArcEnd)
{
    Canvas->MoveTo(0, 0);
    // The ellipse 10..30 has centre (20,20) and radius 10. The end ray towards (20,0) meets it
    // straight above the centre at (20,10), which is where the pen is left.
    Canvas->ArcTo(10, 10, 30, 30, 30, 20, 20, 0);
    EXPECT_EQ(Canvas->PenPos(), Point(20, 10));
}

TEST_F(CanvasTest, BezierPassesThroughItsEnds)
{
    Canvas->Brush().Style = bsClear;
    const TPoint pts[] = {{2, 25}, {10, 0}, {30, 0}, {38, 25}};
    // The cubic at t = 0.5 is (P0 + 3 P1 + 3 P2 + P3) / 8. That gives x = (2 + 30 + 90 + 38) / 8 =
    // 20 and y = (25 + 0 + 0 + 25) / 8 = 6.25.
    Canvas->PolyBezier(pts, 4);
    Done();
    EXPECT_EQ(Px(2, 25), clBlack);
    EXPECT_EQ(Px(20, 6), clBlack) << "apex at t = 0.5 is y = 6.25";
    EXPECT_EQ(Px(20, 25), clWhite);
}

// ---------------------------------------------------------------- brushes

TEST_F(CanvasTest, HatchBrushesLeaveTheBackground)
{
    struct Case {
        TBrushStyle style;
        bool rowFull;    // some row entirely in the hatch colour
        bool columnFull; // some column entirely in the hatch colour
    } cases[] = {
        {bsHorizontal, true, false},
        {bsVertical, false, true},
        {bsCross, true, true},
        {bsFDiagonal, false, false},
        {bsBDiagonal, false, false},
        {bsDiagCross, false, false},
    };
    for (const Case& c : cases) {
        // The background is yellow and the hatch blue. Blue plus yellow covering all 256 pixels
        // shows the hatch never paints the gaps in any other colour.
        Reset(16, 16, clYellow);
        Canvas->Brush().Style = c.style;
        Canvas->Brush().Color = clBlue;
        Canvas->FillRect(Rect(0, 0, 16, 16));
        Done();
        int blue = Count(clBlue), yellow = Count(clYellow);
        EXPECT_EQ(blue + yellow, 256) << "background kept, style " << int(c.style);
        EXPECT_GT(blue, 0);
        EXPECT_GT(yellow, 100);
        bool rowFull = false, columnFull = false;
        for (int i = 0; i < 16; ++i) {
            // A horizontal hatch gives some row that is fully blue, and a vertical hatch some full
            // column. A cross gives both, and the diagonal styles give neither.
            rowFull |= Row(i, clBlue) == std::string(16, '#');
            columnFull |= Column(i, clBlue) == std::string(16, '#');
        }
        EXPECT_EQ(rowFull, c.rowFull) << int(c.style);
        EXPECT_EQ(columnFull, c.columnFull) << int(c.style);
    }
}

TEST_F(CanvasTest, DiagonalHatchDirections)
{
    // bsFDiagonal runs from top left to bottom right ("\"), bsBDiagonal the other way.
    for (TBrushStyle style : {bsFDiagonal, bsBDiagonal}) {
        Reset(16, 16);
        Canvas->Brush().Style = style;
        Canvas->Brush().Color = clBlack;
        Canvas->FillRect(Rect(0, 0, 16, 16));
        Done();
        int down = 0, up = 0;
        // For each black pixel, down counts a black neighbour at the lower right and up counts one
        // at the lower left. The loop bounds keep x - 1, x + 1 and y + 1 inside the 16x16 image.
        for (int y = 0; y + 1 < 16; ++y)
            for (int x = 1; x + 1 < 16; ++x)
                if (Px(x, y) == clBlack) {
                    down += Px(x + 1, y + 1) == clBlack;
                    up += Px(x - 1, y + 1) == clBlack;
                }
        if (style == bsFDiagonal)
            EXPECT_GT(down, up);
        else
            EXPECT_GT(up, down);
    }
}

TEST_F(CanvasTest, ClearBrushAndNoneColourFillNothing)
{
    Canvas->Brush().Style = bsClear;
    // With a clear brush, FillRect draws nothing and Rectangle draws only its outline. That is why
    // Px(2,10) is black and Px(10,10) is white.
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Canvas->Rectangle(2, 2, 20, 20);
    Canvas->Brush().Style = bsSolid;
    Canvas->Brush().Color = clNone;
    Canvas->Pen().Color = clNone;
    // With clNone as both the pen and brush colour, the whole figure is left out, outline
    // included.
    Canvas->Rectangle(22, 2, 38, 20);
    Done();
    EXPECT_EQ(Px(10, 10), clWhite);
    EXPECT_EQ(Px(30, 10), clWhite);
    EXPECT_EQ(Px(30, 2), clWhite);
    EXPECT_EQ(Px(2, 10), clBlack);
}

TEST_F(CanvasTest, BitmapBrushTilesFromTheBrushOrigin)
{
    {
        // The brush keeps its own copy: the bitmap it was made from is gone
        // before the brush is used.
        TBitmap pattern(2, 2);
        // The 2x2 pattern is red at (0,0) and white elsewhere. Filling the bitmap blue after
        // SetBrush must not reach the brush.
        pattern.Fill(clWhite);
        pattern.SetPixel(0, 0, clRed);
        TBrush brush;
        brush.Bitmap = pattern;
        Canvas->SetBrush(brush);
        pattern.Fill(clBlue);
    }
    Canvas->FillRect(Rect(0, 0, 8, 8));
    Canvas->SetBrushOrigin(Point(1, 0));
    // With brush origin (1,0), the pattern's column 0 falls on odd x, so (11,0) is red and (10,0)
    // white. With origin 0 it falls on even x, so (0,0) and (2,2) are red.
    Canvas->FillRect(Rect(10, 0, 18, 8));
    Done();
    EXPECT_EQ(Px(0, 0), clRed);
    EXPECT_EQ(Px(2, 2), clRed);
    EXPECT_EQ(Px(1, 0), clWhite);
    EXPECT_EQ(Px(11, 0), clRed);
    EXPECT_EQ(Px(10, 0), clWhite);
}

// ---------------------------------------------------------------- pen modes

TEST_F(CanvasTest, XorTwiceRestoresThePicture)
{
    // A picture with several colours first.
    Canvas->Brush().Color = clRed;
    Canvas->Rectangle(0, 0, 20, 30);
    Canvas->Brush().Color = clAqua;
    Canvas->Ellipse(10, 5, 40, 25);
    Done();
    // This is the reference picture. It is compared with the image after each pen mode has drawn
    // everything twice.
    const QImage before = Image.copy();
    for (TPenMode mode : {pmXor, pmNotXor, pmNot}) {
        // Each mode gets a new canvas on the same image, because Done finished the previous one.
        Canvas = std::make_unique<TQtCanvas>(&Image);
        // Every operation in a pass toggles pixels in a way that a second identical pass undoes.
        // This holds for XOR, NOTXOR and NOT with an unchanged pen colour, and for DrawFocusRect
        // and InvertRect.
        for (int pass = 0; pass < 2; ++pass) {
            Canvas->Pen().Mode = mode;
            Canvas->Pen().Color = clYellow;
            Canvas->Brush().Style = bsClear;
            Canvas->MoveTo(1, 1);
            Canvas->LineTo(38, 27);
            Canvas->Rectangle(3, 3, 30, 20);
            const TPoint pts[] = {{5, 25}, {35, 2}, {35, 28}};
            Canvas->Polyline(pts, 3);
            Canvas->Pen().Style = psDot;
            Canvas->Ellipse(6, 6, 34, 24);
            Canvas->Pen().Style = psSolid;
            Canvas->DrawFocusRect(Rect(2, 2, 37, 27));
            Canvas->InvertRect(Rect(15, 10, 25, 20));
        }
        Done();
        EXPECT_EQ(Image, before) << "mode " << int(mode);
    }
}

TEST_F(CanvasTest, XorFigureSetsOutlineAndInsideOnce)
{
    // White pen and red brush XORed over white: outline black, inside aqua,
    // and no pixel of the outline toggled twice.
    Canvas->Pen().Mode = pmXor;
    Canvas->Pen().Color = clWhite;
    Canvas->Brush().Color = clRed;
    Canvas->Rectangle(2, 2, 12, 10);
    Canvas->Ellipse(15, 2, 35, 22);
    Canvas->Pen().Width = 3;
    Canvas->Rectangle(5, 15, 13, 25);
    Done();
    // White XOR white gives black, and the red brush XOR white gives aqua. A pixel toggled by both
    // pen and brush would end as white ^ white ^ red, which is the colour the last check counts
    // and expects to find nowhere.
    EXPECT_EQ(Px(2, 5), clBlack);
    EXPECT_EQ(Px(5, 2), clBlack);
    EXPECT_EQ(Px(11, 5), clBlack);
    EXPECT_EQ(Px(6, 5), clAqua);
    EXPECT_EQ(Px(15, 12), clBlack);
    EXPECT_EQ(Px(25, 2), clBlack);
    EXPECT_EQ(Px(25, 12), clAqua);
    // The 3-wide pen is centred on x 5 and covers x 4..6, so x 4 and 6 are black and the aqua fill
    // starts further in.
    EXPECT_EQ(Px(4, 20), clBlack) << "wide outline";
    EXPECT_EQ(Px(6, 20), clBlack);
    EXPECT_EQ(Px(9, 20), clAqua);
    EXPECT_EQ(Count(clWhite ^ clAqua ^ clBlack), 0);
}

TEST_F(CanvasTest, OnePixelLinesComeOutTheSameOnEveryImage)
{
    // Set straight in memory on an RGB image of its own, through the painter
    // otherwise (a shared image, an image with alpha): the pixels agree.
    auto draw = [](QImage& image, bool shareIt) {
        // Three images are drawn with identical calls. One RGB32 image is unshared, one RGB32
        // image is shared through alias while painting, and one image has premultiplied alpha.
        TQtCanvas c(&image);
        QImage alias;
        if (shareIt)
            alias = image; // shared while painting: pixels go through the painter
        c.Brush().Color = clYellow;
        c.Ellipse(3, 3, 37, 27);
        c.Pen().Style = psDashDot;
        c.Pen().Mode = pmXor;
        c.Pen().Color = clAqua;
        const TPoint pts[] = {{0, 0}, {39, 29}, {0, 29}, {39, 0}, {20, 15}};
        c.Polyline(pts, 5);
        // The final NOT line is clipped to an ellipse region, so clipped one-pixel lines are part
        // of the comparison too.
        TRegion clip = TRegion::CreateEllipse(Rect(5, 5, 35, 25));
        c.SelectClipRegion(&clip);
        c.Pen().Mode = pmNot;
        c.MoveTo(0, 15);
        c.LineTo(40, 15);
    };
    QImage own(40, 30, QImage::Format_RGB32);
    own.fill(0xFFFFFFFF);
    draw(own, false);
    QImage shared(40, 30, QImage::Format_RGB32);
    shared.fill(0xFFFFFFFF);
    draw(shared, true);
    QImage alpha(40, 30, QImage::Format_ARGB32_Premultiplied);
    alpha.fill(0xFFFFFFFF);
    draw(alpha, false);
    // The alpha image converted to RGB32, and the shared image, must both equal the unshared one
    // exactly.
    EXPECT_EQ(own, alpha.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(own, shared);
}

TEST_F(CanvasTest, PenModeTable)
{
    // Pen colour 0x0000F0 over pixel 0x00CC0F (BGR), per mode, on the red channel only.
    const TColor pen = 0x0000F0, pixel = 0x00000F;
    struct Case {
        TPenMode mode;
        uint8_t red;
    } cases[] = {
        {pmBlack, 0x00},
        {pmWhite, 0xFF},
        {pmNop, 0x0F},
        {pmNot, 0xF0},
        {pmCopy, 0xF0},
        {pmNotCopy, 0x0F},
        {pmMergePenNot, 0xF0},
        {pmMaskPenNot, 0xF0},
        {pmMergeNotPen, 0x0F},
        {pmMaskNotPen, 0x0F},
        {pmMerge, 0xFF},
        {pmNotMerge, 0x00},
        {pmMask, 0x00},
        {pmNotMask, 0xFF},
        {pmXor, 0xFF},
        {pmNotXor, 0x00},
    };
    for (const Case& c : cases) {
        // A 4x3 image is filled with the pixel colour. The line on row 1 covers x 0..3, and (1,1)
        // is the pixel that is read.
        Reset(4, 3, pixel);
        Canvas->Pen().Color = pen;
        Canvas->Pen().Mode = c.mode;
        Canvas->MoveTo(0, 1);
        Canvas->LineTo(4, 1);
        Done();
        EXPECT_EQ(GetRValue(Px(1, 1)), c.red) << "mode " << int(c.mode);
    }
}

// ---------------------------------------------------------------- clipping

TEST_F(CanvasTest, ClipRegionLimitsPaintingAndRestoreBringsItBack)
{
    // With no clip, GetClipRegion has no value and ClipRect is the whole 40x30 device.
    EXPECT_FALSE(Canvas->GetClipRegion().has_value());
    EXPECT_EQ(Canvas->ClipRect(), Rect(0, 0, 40, 30));
    Canvas->SaveState();
    TRegion clip(Rect(5, 5, 15, 15));
    Canvas->SelectClipRegion(&clip);
    // rcOr adds the second square 25..35 x 5..15. ExcludeClipRect then removes 10..30 x 10..15,
    // which takes a 5x5 corner off each square.
    Canvas->ExtSelectClipRegion(TRegion(Rect(25, 5, 35, 15)), rcOr);
    Canvas->ExcludeClipRect(Rect(10, 10, 30, 15));
    ASSERT_TRUE(Canvas->GetClipRegion().has_value());
    EXPECT_EQ(Canvas->ClipRect(), Rect(5, 5, 35, 15));
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Canvas->RestoreState();
    EXPECT_FALSE(Canvas->GetClipRegion().has_value());
    Canvas->Brush().Color = clBlue;
    Canvas->FillRect(Rect(0, 20, 40, 30));
    Done();
    // Two 10x10 squares less two 5x5 corners leave 200 - 50 = 150 red pixels.
    EXPECT_EQ(Count(clRed), 100 + 100 - 25 - 25);
    EXPECT_EQ(Px(12, 12), clWhite);
    EXPECT_EQ(Px(6, 12), clRed);
    // Blue covers rows 20..29 completely: 40 x 10 = 400 pixels.
    EXPECT_EQ(Count(clBlue), 400) << "clip gone after RestoreState";
}

TEST_F(CanvasTest, IntersectClipRectWithoutClipSelectsTheRectangle)
{
    // With no clip, IntersectClipRect selects the rectangle itself. The second call narrows the
    // clip to the overlap, 4..6 on both axes.
    Canvas->IntersectClipRect(Rect(2, 2, 6, 6));
    EXPECT_EQ(Canvas->GetClipRegion()->GetBox(), Rect(2, 2, 6, 6));
    Canvas->IntersectClipRect(Rect(4, 4, 10, 10));
    EXPECT_EQ(Canvas->GetClipRegion()->GetBox(), Rect(4, 4, 6, 6));
    // Passing nullptr drops the clip altogether, so HasClip becomes false.
    Canvas->SelectClipRegion(nullptr);
    EXPECT_FALSE(Canvas->HasClip());
}

TEST_F(CanvasTest, ClipPathClipsToTheFigure)
{
    Canvas->BeginPath();
    Canvas->Ellipse(0, 0, 40, 30);
    Canvas->EndPath();
    // SelectClipPath uses up the path, so HasPath is false afterwards.
    Canvas->SelectClipPath(rcCopy);
    EXPECT_FALSE(Canvas->HasPath());
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Done();
    EXPECT_EQ(Px(20, 15), clRed);
    EXPECT_EQ(Px(1, 1), clWhite);
    EXPECT_EQ(Px(38, 28), clWhite);
}

TEST_F(CanvasTest, ARegionClipHoldsAfterAClipWasRemoved)
{
    // A clip set, removed and painted without, then a many-rectangle clip:
    // the second clip must hold as well as the first.
    Canvas->IntersectClipRect(Rect(0, 0, 10, 10));
    Canvas->FillRect(Rect(0, 0, 5, 5));
    Canvas->SelectClipRegion(nullptr);
    Canvas->MoveTo(0, 29);
    Canvas->LineTo(39, 29);
    TRegion ellipse = TRegion::CreateEllipse(Rect(0, 0, 40, 30));
    Canvas->SelectClipRegion(&ellipse);
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Done();
    EXPECT_EQ(Px(20, 15), clRed);
    EXPECT_EQ(Px(1, 1), clWhite);
    EXPECT_EQ(Px(38, 1), clWhite);
}

TEST_F(CanvasTest, HugePathsClipAndConvertWithoutHugeMemory)
{
    // A figure far larger than the device (a drawing zoomed in): the clip is
    // made from the part over the device only.
    Canvas->BeginPath();
    // The ellipse is 200 million pixels across, centred near (0, 20), and covers the whole 40x30
    // device. Every pixel therefore takes the red fill.
    Canvas->Ellipse(-100000000, -100000000, 100000000, 100000040);
    Canvas->EndPath();
    Canvas->SelectClipPath(rcCopy);
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Done();
    EXPECT_EQ(Count(clRed), 40 * 30);

    // The whole region of a large path, built in strips.
    QImage small(1, 1, QImage::Format_RGB32);
    TQtCanvas measure(&small);
    measure.BeginPath();
    measure.Ellipse(0, 0, 6000, 4000);
    measure.EndPath();
    // The region of a 6000x4000 ellipse ends at 5999 and 3999, one less than its rectangle, like a
    // filled figure drawn without a pen.
    TRegion region = measure.PathToRegion();
    EXPECT_EQ(region.GetBox(), Rect(0, 0, 5999, 3999));
    EXPECT_TRUE(region.Contains(3000, 2000));
    EXPECT_TRUE(region.Contains(1, 2000));
    EXPECT_FALSE(region.Contains(100, 100));
}

TEST_F(CanvasTest, EmptyClipPathClipsEverything)
{
    Canvas->BeginPath();
    Canvas->EndPath();
    Canvas->SelectClipPath(rcCopy); // nothing: no figure
    // SelectClipPath with a path that holds no area gives an empty clip.
    Canvas->BeginPath();
    Canvas->MoveTo(0, 0);
    Canvas->LineTo(10, 0);
    Canvas->EndPath();
    // A path of a single open line encloses no area, so the clip it selects is present but empty.
    Canvas->SelectClipPath(rcCopy);
    ASSERT_TRUE(Canvas->HasClip());
    EXPECT_TRUE(Canvas->GetClipRegion()->IsEmpty());
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Done();
    EXPECT_EQ(Count(clRed), 0);
}

// ---------------------------------------------------------------- paths

TEST_F(CanvasTest, PathReadBackOfARectangleAndLines)
{
    Canvas->BeginPath();
    // A Rectangle in a path yields its corners one pixel in on the right and bottom. It starts at
    // the top right and goes counter-clockwise: (11,3), (2,3), (2,8), (11,8), with the last point
    // flagged to close the figure.
    Canvas->Rectangle(2, 3, 12, 9);
    Canvas->MoveTo(20, 20);
    Canvas->LineTo(30, 20);
    Canvas->LineTo(30, 25);
    // CloseFigure flags the last LineTo point (30,25) with PT_CLOSEFIGURE. The path stays open
    // until EndPath.
    Canvas->CloseFigure();
    EXPECT_TRUE(Canvas->PathOpen());
    Canvas->EndPath();
    TCanvasPath path = Canvas->GetPath();
    const std::vector<TPoint> points = {{11, 3}, {2, 3}, {2, 8}, {11, 8}, {20, 20}, {30, 20}, {30, 25}};
    const std::vector<uint8_t> types = {
        PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    EXPECT_EQ(path.Points, points);
    EXPECT_EQ(path.Types, types);
    Done();
    EXPECT_EQ(Count(clBlack), 0) << "a path draws nothing by itself";
}

TEST_F(CanvasTest, EveryCanvasBuildsTheSamePathItself)
{
    // A canvas that records instead of painting gets the finished path, the
    // same points as the painting canvas, and no figure calls while it is open.
    varnex::test::TRecordingCanvas recorder;
    // Both canvases receive identical calls: rectangle, ellipse, ArcTo, Bezier, chord and text,
    // all inside one path.
    auto figures = [](TCanvas& c) {
        c.BeginPath();
        c.Rectangle(2, 3, 12, 9);
        c.Ellipse(14, 2, 30, 12);
        c.MoveTo(2, 20);
        c.ArcTo(10, 14, 20, 28, 20, 14, 10, 21);
        const TPoint curve[] = {{22, 14}, {28, 28}, {36, 20}};
        c.PolyBezierTo(curve, 3);
        c.CloseFigure();
        c.Chord(30, 2, 38, 10, 38, 2, 30, 2);
        c.TextOut(2, 22, "Ab");
        c.EndPath();
    };
    figures(*Canvas);
    figures(recorder);
    const TCanvasPath painted = Canvas->GetPath();
    const TCanvasPath recorded = recorder.GetPath();
    // More than 20 points show that the path holds curves and text outlines, not just corners.
    ASSERT_GT(painted.Points.size(), 20u);
    EXPECT_EQ(recorded.Points, painted.Points);
    EXPECT_EQ(recorded.Types, painted.Types);
    // While the path was open, no recorded call starts with "path ".
    EXPECT_TRUE(recorder.Calls.filter("path ").isEmpty()) << recorder.Calls.join("\n").toStdString();
    // StrokeAndFillPath on the recorder makes exactly one DrawPath call carrying every point of
    // the path, and then uses the path up.
    recorder.StrokeAndFillPath();
    ASSERT_EQ(recorder.Calls.size(), 1);
    EXPECT_EQ(recorder.Calls[0], QStringLiteral("DrawPath 2 %1 points").arg(painted.Points.size()));
    EXPECT_FALSE(recorder.HasPath());
}

TEST_F(CanvasTest, FlattenPathTurnsCurvesIntoLines)
{
    Canvas->BeginPath();
    Canvas->MoveTo(0, 20);
    const TPoint curve[] = {{10, 0}, {30, 0}, {40, 20}};
    Canvas->PolyBezierTo(curve, 3);
    Canvas->CloseFigure();
    Canvas->EndPath();
    TCanvasPath before = Canvas->GetPath();
    // The path is a MoveTo, then three PT_BEZIERTO points, the last also flagged as closing the
    // figure.
    ASSERT_EQ(before.Types.size(), 4u);
    EXPECT_EQ(before.Types[1], PT_BEZIERTO);
    // After flattening, every point after the first MoveTo is a LineTo, and the end point (40,20)
    // stays last with the close flag.
    Canvas->FlattenPath();
    TCanvasPath flat = Canvas->GetPath();
    ASSERT_GT(flat.Points.size(), 4u);
    EXPECT_EQ(flat.Types.front(), PT_MOVETO);
    for (size_t i = 1; i < flat.Types.size(); ++i)
        EXPECT_EQ(flat.Types[i] & ~PT_CLOSEFIGURE, PT_LINETO);
    EXPECT_EQ(flat.Types.back(), PT_LINETO | PT_CLOSEFIGURE);
    EXPECT_EQ(flat.Points.back(), Point(40, 20));
}

TEST_F(CanvasTest, StrokeFillAndStrokeAndFillPath)
{
    auto figure = [&] {
        Canvas->BeginPath();
        Canvas->MoveTo(5, 5);
        Canvas->LineTo(35, 5);
        Canvas->LineTo(35, 25);
        Canvas->LineTo(5, 25);
        Canvas->CloseFigure();
        Canvas->EndPath();
    };
    Canvas->Brush().Color = clRed;
    figure();
    // StrokePath draws only the outline with the pen and uses up the path, so the red brush never
    // shows.
    Canvas->StrokePath();
    EXPECT_FALSE(Canvas->HasPath()) << "used up";
    Done();
    EXPECT_EQ(Px(5, 15), clBlack);
    EXPECT_EQ(Px(20, 15), clWhite);

    Reset(40, 30);
    Canvas->Brush().Color = clRed;
    figure();
    // FillPath fills with the brush and draws no outline, so there is no black pixel.
    Canvas->FillPath();
    Done();
    EXPECT_EQ(Px(20, 15), clRed);
    EXPECT_EQ(Count(clBlack), 0);

    Reset(40, 30);
    Canvas->Brush().Color = clRed;
    figure();
    Canvas->StrokeAndFillPath();
    Done();
    EXPECT_EQ(Px(20, 15), clRed);
    EXPECT_EQ(Px(35, 15), clBlack);
}

TEST_F(CanvasTest, PathToRegionUsesTheFillMode)
{
    const TPoint star[] = {{20, 2}, {31, 27}, {4, 11}, {36, 11}, {9, 27}};
    for (TPolyFillMode mode : {pfmAlternate, pfmWinding}) {
        Canvas->SetPolyFillMode(mode);
        Canvas->BeginPath();
        Canvas->Polygon(star, 5);
        Canvas->EndPath();
        // PathToRegion uses up the path and follows the selected fill mode, as Polygon does when
        // painting.
        TRegion region = Canvas->PathToRegion();
        EXPECT_FALSE(Canvas->HasPath());
        EXPECT_TRUE(region.Contains(20, 6));
        EXPECT_EQ(region.Contains(20, 15), mode == pfmWinding);
    }
}

// ---------------------------------------------------------------- state

TEST_F(CanvasTest, SaveAndRestoreNest)
{
    Canvas->Pen().Color = clRed;
    // SaveState returns the depth after saving.
    EXPECT_EQ(Canvas->SaveState(), 1);
    Canvas->Pen().Color = clBlue;
    Canvas->Font().Height = -20;
    EXPECT_EQ(Canvas->SaveState(), 2);
    Canvas->Pen().Color = clGreen;
    Canvas->Brush().Style = bsCross;
    // An argument of -1 restores the most recent save: the pen goes back to blue and the brush
    // style to solid.
    EXPECT_TRUE(Canvas->RestoreState(-1));
    EXPECT_EQ(Canvas->Pen().Color, clBlue);
    EXPECT_EQ(Canvas->Brush().Style, bsSolid);
    EXPECT_EQ(Canvas->SaveState(), 2);
    // A positive argument restores the state saved at that level and drops the saves above it.
    // That brings back pen red and font height -13, leaves depth 0, and a further RestoreState
    // returns false.
    EXPECT_TRUE(Canvas->RestoreState(1)) << "absolute level drops the saves above it";
    EXPECT_EQ(Canvas->Pen().Color, clRed);
    EXPECT_EQ(Canvas->Font().Height, -13);
    EXPECT_EQ(Canvas->SaveDepth(), 0);
    EXPECT_FALSE(Canvas->RestoreState());
}

// ---------------------------------------------------------------- colours

TEST(ColorsTest, SystemColoursResolveThroughThePalette)
{
    // System colours resolve through palette entries. Set(15, ...) changes what clBtnFace resolves
    // to, and Reset brings the default back.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    TSystemPalette::Set(15, 0x123456);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x123456);
    // TColor keeps red in the low byte and blue in the high byte, so 0x123456 becomes QColor(0x56,
    // 0x34, 0x12).
    EXPECT_EQ(ColorToQColor(clBtnFace), QColor(0x56, 0x34, 0x12));
    TSystemPalette::Reset();
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(clBtnFace, int32_t(0x8000000F));
    EXPECT_LT(clBtnFace, 0) << "system colours are negative numbers in files";
    // clNone passes through ColorToRGB unchanged and turns into an invalid QColor.
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_EQ(ColorToQColor(0x0080FF), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), RGB(1, 2, 3));
}

// ---------------------------------------------------------------- text

TEST(FontsTest, SubstitutionTableMapsToInstalledFaces)
{
    struct Case {
        const char* face;
        const char* installed;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"ARIAL", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        // The case of the name does not matter ("ARIAL"), and a face that is already installed
        // maps to itself.
        EXPECT_EQ(SubstituteFontFace(c.face), c.installed);
        TFont font;
        font.Name = c.face;
        // QFontInfo checks the family QFont actually resolved to, not just the table entry.
        EXPECT_EQ(QFontInfo(MakeQFont(font)).family(), c.installed) << c.face;
    }
    EXPECT_EQ(SubstituteFontFace("Liberation Sans"), "Liberation Sans");
}

TEST(FontsTest, SizeInPointsAndPointsTimesThousand)
{
    TFont font;
    // 10 points gives Height -13, and 12000 thousandths (12 points) gives -16. The stored value is
    // the negative Height; Size and SizeX1000 read it back.
    font.SetSize(10);
    EXPECT_EQ(font.Height, -13);
    EXPECT_EQ(font.Size(), 10);
    font.SetSizeX1000(12000);
    EXPECT_EQ(font.Height, -16);
    EXPECT_EQ(font.SizeX1000(), 12000);
    // Size still reports 12 after PixelsPerInch is set to zero.
    font.PixelsPerInch = 0; // never divides by zero
    EXPECT_EQ(font.Size(), 12);
}

TEST_F(CanvasTest, TextExtentsAreStableForTheMappedFaces)
{
    // The mapped faces measure exactly as the faces they stand for, and the
    // numbers do not change from run to run or machine to machine.
    struct Case {
        const char* face;
        const char* installed;
        int height;
    } cases[] = {
        {"Arial", "Liberation Sans", -13},
        {"Times New Roman", "Liberation Serif", -13},
        {"Courier New", "Liberation Mono", -13},
        {"Tahoma", "DejaVu Sans", -16},
    };
    const QString sample = QStringLiteral("Hello, Varnex 123");
    for (const Case& c : cases) {
        Canvas->Font().Name = c.installed;
        Canvas->Font().Height = c.height;
        // expected is measured with the installed face under its own name; mapped uses the name
        // that gets substituted.
        TSize expected = Canvas->TextExtent(sample);
        Canvas->Font().Name = c.face;
        TSize mapped = Canvas->TextExtent(sample);
        EXPECT_EQ(mapped, expected) << c.face;
        EXPECT_GT(mapped.cx, 0);
        TTextMetric tm = Canvas->GetTextMetrics();
        EXPECT_EQ(mapped.cy, tm.Height);
        // The extent's height equals the metric Height, which in turn is Ascent plus Descent.
        EXPECT_EQ(tm.Height, tm.Ascent + tm.Descent);
    }
    // Courier New is fixed pitch: every character is as wide as the next.
    Canvas->Font().Name = "Courier New";
    Canvas->Font().Height = -13;
    EXPECT_EQ(Canvas->TextWidth("iiiii"), Canvas->TextWidth("MMMMM"));
    EXPECT_EQ(Canvas->TextWidth("iiiii"), 5 * Canvas->TextWidth("i"));
}

TEST_F(CanvasTest, KnownTextExtents)
{
    // Each character advances by its own rounded width, as the drawings were
    // measured: "Hello" in 13-pixel Arial is 9 + 7 + 3 + 3 + 7.
    struct Case {
        const char* face;
        int height;
        const char* text;
        TSize extent;
    } cases[] = {
        {"Arial", -13, "Hello", {29, 15}},
        {"Arial", -20, "Short circuit", {106, 22}},
        {"Times New Roman", -16, "Hello", {35, 17}},
        {"Courier New", -13, "12345", {40, 15}},
    };
    for (const Case& c : cases) {
        Canvas->Font().Name = c.face;
        Canvas->Font().Height = c.height;
        EXPECT_EQ(Canvas->TextExtent(c.text), c.extent) << c.face << " " << c.height << " " << c.text;
    }
}

TEST_F(CanvasTest, PositiveHeightIsTheCellHeight)
{
    Canvas->Font().Height = 20;
    // A positive Height of 20 gives a cell of about 20 pixels. A negative -20 gives a cell taller
    // than 20.
    EXPECT_NEAR(Canvas->GetTextMetrics().Height, 20, 1);
    Canvas->Font().Height = -20;
    EXPECT_GT(Canvas->GetTextMetrics().Height, 20) << "em 20 has a taller cell";
}

TEST_F(CanvasTest, TextOutAlignmentAndOpaqueBackground)
{
    Reset(120, 40);
    Canvas->Font().Height = -16;
    Canvas->Brush().Color = clYellow;
    TSize ext = Canvas->TextExtent("Wide");
    // With a solid yellow brush, TextOut paints the background box exactly over the text extent
    // starting at (10,5).
    Canvas->TextOut(10, 5, "Wide");
    Done();
    EXPECT_EQ(BoxOf(clYellow).Left, 10);
    EXPECT_EQ(BoxOf(clYellow).Top, 5);
    EXPECT_EQ(BoxOf(clYellow).Right, 10 + ext.cx);
    EXPECT_EQ(BoxOf(clYellow).Bottom, 5 + ext.cy);

    Reset(120, 40);
    Canvas->Font().Height = -16;
    Canvas->Brush().Style = bsClear;
    // TA_RIGHT | TA_BASELINE puts the end of the text at x 100 and the baseline at y 30. With
    // bsClear no background is painted.
    Canvas->SetTextAlign(TA_RIGHT | TA_BASELINE);
    Canvas->TextOut(100, 30, "Wide");
    Done();
    TRect ink = BoxOf(clBlack);
    EXPECT_LE(ink.Right, 100);
    EXPECT_GE(ink.Right, 100 - 3);
    EXPECT_EQ(ink.Bottom, 30) << "no descender: the ink ends on the baseline row above y";
    EXPECT_EQ(Count(clYellow), 0);
}

TEST_F(CanvasTest, TextRectClipsToTheRectangle)
{
    Reset(120, 40);
    Canvas->Font().Height = -20;
    Canvas->Brush().Color = clYellow;
    // The text starts at (12,5), above the rectangle's top. Both the ink and the opaque fill still
    // stay inside 10..30 x 10..20.
    Canvas->TextRect(Rect(10, 10, 30, 20), 12, 5, "MMMMMM");
    Done();
    EXPECT_EQ(BoxOf(clYellow), Rect(10, 10, 30, 20)) << "ETO_OPAQUE fills the rectangle";
    TRect ink = BoxOf(clBlack);
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 30);
    EXPECT_LE(ink.Bottom, 20);
}

TEST_F(CanvasTest, DrawTextWrapsAndAligns)
{
    Reset(200, 100);
    Canvas->Font().Height = -13;
    Canvas->Brush().Style = bsClear;
    const int lineHeight = Canvas->GetTextMetrics().Height;
    const int wordWidth = Canvas->TextWidth("alpha");
    TRect rect = Rect(0, 0, wordWidth + 2, 100);
    // A width of "alpha" plus 2 fits one word per line, giving three lines. DT_CALCRECT sets the
    // rectangle's right edge to the widest line.
    int h = Canvas->DrawText("alpha beta gamma", rect, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * lineHeight);
    EXPECT_EQ(rect.Bottom, 3 * lineHeight);
    EXPECT_EQ(rect.Right, std::max({wordWidth, Canvas->TextWidth("beta"), Canvas->TextWidth("gamma")}));

    TRect single = Rect(0, 0, 10, 10);
    // Both CR LF and a lone LF break lines. Without DT_WORDBREAK nothing wraps, so the widest
    // line, "line one", sets the width.
    Canvas->DrawText("line one\r\nline two\nthree", single, DT_CALCRECT);
    EXPECT_EQ(single.Bottom, 3 * lineHeight);
    EXPECT_EQ(single.Right, Canvas->TextWidth("line one"));

    TRect longWord = Rect(0, 0, 10, 10);
    Canvas->DrawText("overlongword", longWord, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(longWord.Bottom, lineHeight) << "a word longer than the width stays whole";

    TRect right = Rect(0, 0, 200, 100);
    // "R" is aligned right and bottom, and "C" is centred both ways, in 200x100. The ink reaches
    // near x 200 and the bottom edge, and its top lies around the middle.
    Canvas->DrawText("R", right, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
    TRect centre = Rect(0, 0, 200, 100);
    Canvas->DrawText("C", centre, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    Done();
    TRect ink = BoxOf(clBlack);
    EXPECT_GE(ink.Right, 197);
    EXPECT_LE(ink.Right, 200);
    EXPECT_LE(ink.Bottom, 100);
    EXPECT_GE(ink.Bottom, 100 - lineHeight / 2);
    EXPECT_NEAR(ink.Top, 50 - lineHeight / 2, lineHeight / 2);
}

TEST_F(CanvasTest, DrawTextFlagTable)
{
    Canvas->Font().Height = -13;
    const int line = Canvas->GetTextMetrics().Height;
    const int space = Canvas->TextWidth(" ");
    // In the cases, a single & is removed as a prefix and && shows as one &, while DT_NOPREFIX
    // keeps it. DT_SINGLELINE joins the lines. "one\n\ntwo" counts three lines. An empty text
    // still takes one line of height with width 0. Spaces at a word break are not counted in the
    // width.
    struct Case {
        const char* text;
        uint32_t flags;
        int width; // rectangle width
        int right; // expected width of the result
        int lines;
    } cases[] = {
        {"a\tb", DT_EXPANDTABS, 500, Canvas->TextWidth("a") + 7 * space + Canvas->TextWidth("b"), 1},
        {"&File", 0, 500, Canvas->TextWidth("File"), 1},
        {"&&File", 0, 500, Canvas->TextWidth("&File"), 1},
        {"&File", DT_NOPREFIX, 500, Canvas->TextWidth("&File"), 1},
        {"one\r\ntwo", DT_SINGLELINE, 500, Canvas->TextWidth("onetwo"), 1},
        {"one\n\ntwo", 0, 500, Canvas->TextWidth("one"), 3},
        {"aaa bbb ccc", DT_WORDBREAK, Canvas->TextWidth("aaa bbb") + 1, Canvas->TextWidth("aaa bbb"), 2},
        {"aaa   bbb", DT_WORDBREAK, Canvas->TextWidth("aaa") + 1, Canvas->TextWidth("aaa"), 2},
        {"", 0, 500, 0, 1},
    };
    for (const Case& c : cases) {
        TRect r = Rect(0, 0, c.width, 10);
        // DT_CALCRECT only measures: the returned height and r.Right are compared, and nothing is
        // drawn.
        int h = Canvas->DrawText(QString::fromUtf8(c.text), r, c.flags | DT_CALCRECT);
        EXPECT_EQ(r.Right, c.right) << c.text;
        EXPECT_EQ(h, c.lines * line) << c.text;
    }
    // An ellipsis shortens a line that does not fit.
    Done();
    QImage wide(300, 30, QImage::Format_RGB32);
    wide.fill(0xFFFFFFFF);
    QImage narrow = wide.copy();
    {
        TQtCanvas full(&wide);
        full.Brush().Style = bsClear;
        TRect r = Rect(0, 0, 300, 30);
        full.DrawText("A long caption of a switch", r, DT_SINGLELINE);
        TQtCanvas cut(&narrow);
        cut.Brush().Style = bsClear;
        TRect n = Rect(0, 0, 80, 30);
        // In an 80-wide rectangle, the line shortened with an ellipsis must end between x 61 and
        // 79.
        cut.DrawText("A long caption of a switch", n, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    int rightmost = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            if (narrow.pixel(x, y) != 0xFFFFFFFFu)
                rightmost = std::max(rightmost, x);
    EXPECT_LT(rightmost, 80);
    EXPECT_GT(rightmost, 60);
}

TEST_F(CanvasTest, RotatedTextRunsUpwards)
{
    Reset(60, 100);
    Canvas->Font().Height = -16;
    // An Orientation of 900 makes the text run upwards from (10,90). The ink is more than twice as
    // tall as it is wide.
    Canvas->Font().Orientation = 900;
    Canvas->Brush().Style = bsClear;
    Canvas->TextOut(10, 90, "Rotated");
    Done();
    TRect ink = BoxOf(clBlack);
    EXPECT_GT(ink.Height(), ink.Width() * 2);
    EXPECT_LE(ink.Bottom, 91);
    EXPECT_GE(ink.Left, 10);
}

TEST_F(CanvasTest, ExtTextOutPlacesCharactersAtTheGivenAdvances)
{
    Reset(200, 30);
    Canvas->Font().Height = -16;
    Canvas->Brush().Style = bsClear;
    // Each character advances 40 pixels, whatever its own width.
    const int32_t dx[] = {40, 40, 40};
    Canvas->ExtTextOut(0, 5, 0, nullptr, "III", dx);
    Done();
    // Three narrow strokes near 0, 40 and 80.
    int runs = 0;
    std::string row = Row(15);
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == '#' && (i == 0 || row[i - 1] != '#'))
            ++runs;
    EXPECT_EQ(runs, 3);
    // find('#', 30) / 10 == 4 puts the first pixel of the second stroke in 40..49. The third
    // stroke likewise starts in 80..89.
    EXPECT_EQ(row.find('#', 30) / 10, 4u);
    EXPECT_EQ(row.find('#', 70) / 10, 8u);
}

TEST_F(CanvasTest, TextWithAdvancesKeepsUnderlineAndStrikeOutAndFallsBackForMissingGlyphs)
{
    // Ink pixels of a text drawn with explicit advances.
    auto ink = [this](uint8_t style, const QString& text) {
        Reset(200, 40);
        Canvas->Font().Height = -20;
        Canvas->Font().Style = style;
        Canvas->Brush().Style = bsClear;
        const std::vector<int32_t> dx(size_t(text.size()), 14);
        Canvas->ExtTextOut(5, 5, 0, nullptr, text, dx.data());
        Done();
        size_t n = 0;
        for (int y = 0; y < 40; ++y) {
            const std::string row = Row(y);
            n += size_t(std::count(row.begin(), row.end(), '#'));
        }
        return n;
    };
    const size_t plain = ink(0, "iiii");
    // Underline and strike-out each add more than 8 ink pixels along the run of four characters.
    EXPECT_GT(ink(fsUnderline, "iiii"), plain + 8);
    EXPECT_GT(ink(fsStrikeOut, "iiii"), plain + 8);
    // A character outside the face still shows, through font fallback.
    EXPECT_GT(ink(0, QString::fromUtf8("m\xe2\x88\x80")), ink(0, "m") + 10); // "m" and U+2200
}

// ---------------------------------------------------------------- bitmaps

TEST_F(CanvasTest, DrawAndStretchDrawBitmaps)
{
    TBitmap bmp(2, 2);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clBlue);
    bmp.SetPixel(0, 1, clGreen);
    bmp.SetPixel(1, 1, clYellow);
    // Draw copies the bitmap to (1,1) pixel for pixel. StretchDraw doubles the 2x2 bitmap to 4x4,
    // so each source pixel becomes a 2x2 block ending before (14,14).
    Canvas->Draw(1, 1, bmp);
    Canvas->StretchDraw(Rect(10, 10, 14, 14), bmp);
    Done();
    EXPECT_EQ(Px(1, 1), clRed);
    EXPECT_EQ(Px(2, 2), clYellow);
    // Nearest pixel, no smoothing.
    EXPECT_EQ(Px(10, 10), clRed);
    EXPECT_EQ(Px(11, 11), clRed);
    EXPECT_EQ(Px(12, 10), clBlue);
    EXPECT_EQ(Px(13, 13), clYellow);
    EXPECT_EQ(Px(11, 12), clGreen);
    EXPECT_EQ(Px(14, 14), clWhite);
}

TEST_F(CanvasTest, TransparentAndMaskedBitmaps)
{
    Reset(20, 10, clBlue);
    TBitmap bmp(3, 1);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clFuchsia);
    bmp.SetPixel(2, 0, clRed);
    bmp.SetTransparent(true);
    bmp.SetTransparentColor(clFuchsia);
    Canvas->Draw(0, 0, bmp);
    bmp.SetTransparent(false);
    Canvas->Draw(0, 1, bmp);
    // DrawMasked leaves out the pixels of the given colour, red, so (0,2) keeps the blue
    // background and (1,2) shows fuchsia.
    Canvas->DrawMasked(Rect(0, 2, 3, 3), bmp, bmp.BoundsRect(), clRed);
    TBitmap mask(3, 1);
    mask.Fill(clBlack);
    mask.SetPixel(2, 0, clWhite);
    // The mask is black except at (2,0). Black lets the bitmap pixel through; white leaves it out.
    Canvas->DrawWithMask(Rect(0, 3, 3, 4), bmp, bmp.BoundsRect(), mask);
    Done();
    EXPECT_EQ(Px(1, 0), clBlue) << "transparent colour left out";
    EXPECT_EQ(Px(0, 0), clRed);
    EXPECT_EQ(Px(1, 1), clFuchsia) << "drawn whole when not transparent";
    EXPECT_EQ(Px(0, 2), clBlue);
    EXPECT_EQ(Px(1, 2), clFuchsia);
    EXPECT_EQ(Px(1, 3), clFuchsia);
    EXPECT_EQ(Px(2, 3), clBlue) << "white in the mask leaves the pixel out";
}

TEST(BitmapTest, TransparentColourDefaultsToTheBottomLeftPixel)
{
    TBitmap bmp(4, 3);
    // The bottom left pixel of a 4x3 bitmap is (0,2).
    bmp.SetPixel(0, 2, clLime);
    EXPECT_EQ(bmp.TransparentColor(), clLime);
    bmp.SetTransparentColor(clRed);
    EXPECT_EQ(bmp.TransparentColor(), clRed);
    bmp.SetSize(6, 2);
    EXPECT_EQ(bmp.Width(), 6);
    // After SetSize(6, 2), the new pixels are white and a pixel outside the bitmap reads as
    // clNone.
    EXPECT_EQ(bmp.GetPixel(5, 1), clWhite);
    EXPECT_EQ(bmp.GetPixel(6, 1), clNone);
    EXPECT_TRUE(TBitmap().Empty());
}

TEST_F(CanvasTest, CopyRectCopiesPixelsBetweenCanvases)
{
    QImage other(10, 10, QImage::Format_RGB32);
    other.fill(ColorToQRgb(clRed));
    TQtCanvas source(&other);
    source.SetPixel(1, 1, clBlue);
    // The 2x2 source area is stretched to 4x4 at (20,20). Source pixel (1,1), which is blue,
    // covers 22..23 on both axes.
    Canvas->CopyRect(Rect(20, 20, 24, 24), source, Rect(0, 0, 2, 2));
    Done();
    EXPECT_EQ(Px(20, 20), clRed);
    EXPECT_EQ(Px(23, 23), clBlue);
    EXPECT_EQ(Px(24, 24), clWhite);
    // CopyRect leaves the source canvas untouched.
    EXPECT_EQ(source.GetPixel(1, 1), clBlue);
}

TEST_F(CanvasTest, DrawingAfterFinishChangesNothing)
{
    Done();
    Canvas->Rectangle(0, 0, 10, 10);
    Canvas->TextOut(0, 0, "x");
    Canvas->FillRect(Rect(0, 0, 40, 30));
    // After Done, no call paints anything, not even FillRect over the whole device.
    Canvas->SetWindowOrigin(Point(5, 5));
    EXPECT_EQ(Count(clWhite), 40 * 30);
}

TEST_F(CanvasTest, WindowOriginShiftsDrawingClipAndPixels)
{
    // Logical (100,50) maps to pixel (0,0), and DeviceBounds reports the device in logical units.
    Canvas->SetWindowOrigin(Point(100, 50));
    EXPECT_EQ(Canvas->DeviceBounds(), Rect(100, 50, 140, 80));
    // The clip is given in logical units too: 100..110 x 50..60 becomes pixels 0..9.
    Canvas->IntersectClipRect(Rect(100, 50, 110, 60));
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(100, 50, 140, 80));
    Canvas->SelectClipRegion(nullptr);
    // Logical row 70 is image row 20. The clip was dropped before the line, so the whole row is
    // black.
    Canvas->MoveTo(100, 70);
    Canvas->LineTo(140, 70);
    // GetPixel takes logical coordinates.
    EXPECT_EQ(Canvas->GetPixel(105, 55), clRed);
    Done();
    EXPECT_EQ(Px(0, 0), clRed);
    EXPECT_EQ(Px(9, 9), clRed);
    EXPECT_EQ(Px(10, 10), clWhite);
    EXPECT_EQ(Row(20), std::string(40, '#'));
}

// ---------------------------------------------------------------- other devices

TEST(OtherDevicesTest, PictureAndPdfTakeTheSameDrawing)
{
    auto draw = [](TCanvas& c) {
        c.Brush().Color = clRed;
        c.Rectangle(2, 2, 30, 20);
        c.Pen().Mode = pmXor; // drawn as pmCopy where the device has no pen modes
        c.Pen().Style = psDot;
        c.MoveTo(0, 25);
        c.LineTo(40, 25);
        c.Pen().Mode = pmCopy;
        c.Pen().Style = psSolid;
        c.BeginPath();
        c.Ellipse(0, 0, 40, 30);
        c.EndPath();
        c.SelectClipPath(rcCopy);
        c.Font().Height = -12;
        c.TextOut(5, 5, "PDF");
        TBitmap bmp(4, 4);
        bmp.Fill(clBlue);
        c.StretchDraw(Rect(32, 2, 40, 10), bmp);
        QImage layer(10, 10, QImage::Format_ARGB32_Premultiplied);
        layer.fill(0x80008000);
        c.AlphaBlend(Rect(20, 20, 30, 30), layer, Rect(0, 0, 10, 10), 50);
        EXPECT_EQ(c.GetPixel(1, 1), clNone) << "no pixels to read on this device";
    };
    QPicture picture;
    {
        TQtCanvas canvas(&picture);
        draw(canvas);
    }
    QImage replay(40, 30, QImage::Format_RGB32);
    replay.fill(0xFFFFFFFF);
    {
        QPainter p(&replay);
        // Replaying the picture onto a 40x30 image shows the red fill and black outline of the
        // rectangle.
        picture.play(&p);
    }
    EXPECT_EQ(QColorToColor(replay.pixelColor(15, 10)), clRed);
    EXPECT_EQ(QColorToColor(replay.pixelColor(2, 10)), clBlack);

    const QString file = QDir::temp().filePath(QStringLiteral("varnex_canvas_test.pdf"));
    {
        QPdfWriter pdf(file);
        TQtCanvas canvas(&pdf);
        // A PDF writer has a page, so DeviceBounds is not empty.
        EXPECT_FALSE(canvas.DeviceBounds().IsEmpty());
        draw(canvas);
    }
    QFile written(file);
    // Only the file's size is checked: more than 500 bytes must have been written.
    EXPECT_GT(written.size(), 500);
    written.remove();
}

// ---------------------------------------------------------------- regions

TEST(RegionTest, CombineAndQuery)
{
    TRegion a(Rect(0, 0, 10, 10));
    TRegion b(Rect(5, 5, 15, 15));
    TRegion x = a;
    // XOR of the squares 0..10 and 5..15 leaves out their overlap 5..10. Point (15,15) lies
    // outside because right and bottom edges are exclusive.
    x.Combine(b, rcXor);
    EXPECT_TRUE(x.Contains(1, 1));
    EXPECT_FALSE(x.Contains(6, 6));
    EXPECT_TRUE(x.Contains(14, 14));
    EXPECT_FALSE(x.Contains(15, 15)) << "right and bottom excluded";
    TRegion d = a;
    // rcDiff removes the overlap, yet the bounding box stays 0..10 because the L shape still
    // reaches both edges.
    d.Combine(b, rcDiff);
    EXPECT_EQ(d.GetBox(), Rect(0, 0, 10, 10));
    EXPECT_FALSE(d.Contains(7, 7));
    EXPECT_EQ(a.Intersected(b).GetBox(), Rect(5, 5, 10, 10));
    // A rectangle of zero width gives an empty region.
    EXPECT_TRUE(TRegion(Rect(3, 3, 3, 10)).IsEmpty());
    TRegion e = TRegion::CreateEllipse(Rect(0, 0, 20, 10));
    EXPECT_TRUE(e.Contains(10, 5));
    EXPECT_FALSE(e.Contains(0, 0));
    EXPECT_EQ(e.GetBox(), Rect(0, 0, 20, 10));
    const TPoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    // The triangle (0,0), (10,0), (0,10) contains (1,1) but not (8,8), which lies beyond its
    // hypotenuse x + y = 10.
    TRegion t = TRegion::CreatePolygon(tri, 3, pfmAlternate);
    EXPECT_TRUE(t.Contains(1, 1));
    EXPECT_FALSE(t.Contains(8, 8));
}
