// Painting with the graphic properties: what Setup and the painting helpers
// put on a picture, checked at sampled pixels, and a sheet of brushes, pens
// and fonts written for a person to look at.

#include "platform/qt_canvas.h"
#include "prop_test_util.h"
#include "vector/graphic_props.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A white picture with a canvas on it.
struct TSheet {
    // RGB32 filled with white, so any pixel left untouched compares equal to clWhite.
    QImage Image;
    // Made in the constructor body, after Image has been filled, and it draws onto that image.
    std::unique_ptr<TQtCanvas> Canvas;
    TSheet(int w, int h) : Image(w, h, QImage::Format_RGB32)
    {
        Image.fill(Qt::white);
        Canvas = std::make_unique<TQtCanvas>(&Image);
    }
    // The tests read pixels only through Done, which calls Finish on the canvas first.
    QImage& Done()
    {
        Canvas->Finish();
        return Image;
    }
};

TColor PixelAt(const QImage& image, int x, int y)
{
    // Drops alpha and rebuilds a TColor from red, green and blue, so pixels compare directly with
    // colour constants.
    const QRgb p = image.pixel(x, y);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

TBitmap CoordinateBitmap(int32_t w, int32_t h)
{
    // Red grows with x and green with y (40, 90, 140, 190 across a 4x4), and blue is fixed at 7.
    // So every pixel of a 4x4 differs, and a sampled colour shows which source pixel was drawn.
    TBitmap bmp(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bmp.SetPixel(x, y, RGB(uint8_t(40 + x * 50), uint8_t(40 + y * 50), 7));
    return bmp;
}

// Fills rect as a shape does: the brush through Setup, no pen.
void FillWithBrush(TCanvas& canvas, TBrushProp& brush, const TRect& rect)
{
    // Uses scale 100. The pen is cleared so that only the brush marks the picture.
    brush.Setup(&canvas, 100);
    canvas.Pen().Style = psClear;
    // Brushes that IsPaintAlternate picks paint through PaintAlternate over rect. All others go
    // through Rectangle.
    if (brush.IsPaintAlternate())
        brush.PaintAlternate(canvas, rect, rect);
    else
        canvas.Rectangle(rect.Left, rect.Top, rect.Right + 1, rect.Bottom + 1);
}

} // namespace

// Hatches: horizontal stripes are whole rows, repeating every eight pixels,
// in the brush colour over what was there.
TEST(GraphicPropsPaint, HatchBrush)
{
    // For bsVertical the sampling swaps x and y, so each "line" is a column and the same checks
    // apply.
    for (const TBrushStyle style : {bsHorizontal, bsVertical}) {
        TPropList list;
        auto* brush = list.Add<TBrushProp>("Brush");
        brush->SetColor(clRed);
        brush->SetBrushStyle(style);
        TSheet sheet(40, 40);
        FillWithBrush(*sheet.Canvas, *brush, {4, 4, 36, 36});
        const QImage& image = sheet.Done();
        std::vector<int> lines;
        for (int i = 4; i < 36; ++i) {
            int red = 0;
            for (int j = 4; j < 36; ++j) {
                const TColor c = style == bsHorizontal ? PixelAt(image, j, i) : PixelAt(image, i, j);
                // Each pixel is either red or white, with no blend.
                ASSERT_TRUE(c == clRed || c == clWhite);
                red += c == clRed;
            }
            // Every line across the 32-pixel span is either wholly hatched or wholly clear.
            ASSERT_TRUE(red == 0 || red == 32) << "line " << i << " partly hatched";
            if (red)
                lines.push_back(i);
        }
        // 32 lines with a hatch every 8 pixels give exactly 4 hatched lines, checked to be 8
        // apart.
        ASSERT_EQ(lines.size(), 4u) << int(style);
        for (size_t k = 1; k < lines.size(); ++k)
            EXPECT_EQ(lines[k] - lines[k - 1], 8);
        EXPECT_EQ(PixelAt(image, 2, 2), clWhite);
    }
    // No colour: nothing at all.
    TPropList list;
    auto* brush = list.Add<TBrushProp>("Brush");
    TSheet sheet(10, 10);
    FillWithBrush(*sheet.Canvas, *brush, {0, 0, 10, 10});
    EXPECT_EQ(sheet.Done().pixel(5, 5), QColor(Qt::white).rgb());
}

// A gradient from black to white across, turned by 90 degrees: white at the
// top to black at the bottom.
TEST(GraphicPropsPaint, GradientBrushAndItsTurn)
{
    TPropList list;
    auto* brush = list.Add<TBrushProp>("Brush");
    brush->SetMethod(bmGradient);
    brush->SetGradBeginColor(clBlack);
    brush->SetGradEndColor(clWhite);
    {
        TSheet sheet(256, 20);
        FillWithBrush(*sheet.Canvas, *brush, {0, 0, 256, 20});
        const QImage& image = sheet.Done();
        // From black to white over 256 pixels, the red value at x is about x (within 2), and it
        // rises at every 15-pixel sample.
        int last = -1;
        for (int x = 0; x < 256; x += 15) {
            const int v = qRed(image.pixel(x, 10));
            EXPECT_GT(v, last) << x;
            EXPECT_NEAR(v, x, 2);
            last = v;
        }
    }
    // A 90-degree turn makes the gradient vertical and puts white at the top: about 255 at y 0,
    // 127 in the middle and 0 at the bottom.
    brush->Transform(90, false);
    EXPECT_EQ(brush->GradStyle(), gsVertical);
    TSheet sheet(20, 256);
    FillWithBrush(*sheet.Canvas, *brush, {0, 0, 20, 256});
    const QImage& image = sheet.Done();
    EXPECT_NEAR(qRed(image.pixel(10, 0)), 255, 2);
    EXPECT_NEAR(qRed(image.pixel(10, 128)), 127, 3);
    EXPECT_NEAR(qRed(image.pixel(10, 255)), 0, 2);
}

// Bitmap fills: tiled from the area's corner, stretched over it, centred, and
// masked (the mask colour leaves the background).
TEST(GraphicPropsPaint, BitmapBrushFills)
{
    const TBitmap bmp = CoordinateBitmap(4, 4);
    const TRect area{10, 10, 30, 30};
    for (const TBitmapDisplay display : {bdTile, bdStretch, bdCenter}) {
        SCOPED_TRACE(int(display));
        TPropList list;
        auto* brush = list.Add<TBrushProp>("Brush");
        brush->SetMethod(bmBitmap);
        brush->SetBitmapDisplay(display);
        // The bitmap cache is on only for the tiled fill.
        brush->SetBitmapCache(display == bdTile);
        brush->SetBitmap(&bmp);
        TSheet sheet(40, 40);
        FillWithBrush(*sheet.Canvas, *brush, area);
        const QImage& image = sheet.Done();
        // Samples every third pixel of the 20x20 area. x and y are offsets from the area's corner
        // at (10,10).
        for (int y = 0; y < 20; y += 3)
            for (int x = 0; x < 20; x += 3) {
                TColor expected = clWhite;
                if (display == bdTile)
                    expected = bmp.GetPixel(x % 4, y % 4);
                else if (display == bdStretch)
                    expected = bmp.GetPixel(x / 5, y / 5);
                else if (x >= 8 && x < 12 && y >= 8 && y < 12)
                    expected = bmp.GetPixel(x - 8, y - 8);
                EXPECT_EQ(PixelAt(image, 10 + x, 10 + y), expected) << x << "," << y;
            }
        // (9,9) and (30,30), just outside the area, stay white, so the area's right and bottom
        // edge at 30 is not painted.
        EXPECT_EQ(PixelAt(image, 9, 9), clWhite);
        EXPECT_EQ(PixelAt(image, 30, 30), clWhite);
    }

    TPropList list;
    auto* brush = list.Add<TBrushProp>("Brush");
    brush->SetMethod(bmBitmap);
    brush->SetBitmap(&bmp);
    // The mask colour is that of source pixel (1,2), and no other pixel of the bitmap has it. In
    // the tiled layout the checks expect, (11,12) and (15,16) both map to source (1,2) and stay
    // white. (12,12) maps to (2,2) and is drawn.
    brush->SetBitmapMaskColor(bmp.GetPixel(1, 2));
    brush->SetBitmapMasked(true);
    TSheet sheet(40, 40);
    FillWithBrush(*sheet.Canvas, *brush, area);
    const QImage& image = sheet.Done();
    EXPECT_EQ(PixelAt(image, 11, 12), clWhite);
    EXPECT_EQ(PixelAt(image, 15, 16), clWhite);
    EXPECT_EQ(PixelAt(image, 12, 12), bmp.GetPixel(2, 2));
}

// Pens: a geometric pen three pixels wide with flat ends, a cosmetic dotted
// pen, and a wide solid pen drawn inside the figure's frame or on it.
TEST(GraphicPropsPaint, Pens)
{
    {
        TPropList list;
        auto* pen = list.Add<TPenProp>("Pen");
        // A width of 3000 at scale 100 draws three pixels wide: rows 19 to 21 for a line on y 20.
        pen->SetWidth(3000);
        pen->SetEndCap(pecFlat);
        pen->SetColor(clBlue);
        TSheet sheet(60, 40);
        pen->Setup(sheet.Canvas.get(), 100);
        // Setup must give the canvas a geometric pen for this width and cap.
        ASSERT_TRUE(sheet.Canvas->Pen().Geometric);
        sheet.Canvas->MoveTo(10, 20);
        sheet.Canvas->LineTo(50, 20);
        const QImage& image = sheet.Done();
        for (int y : {19, 20, 21})
            EXPECT_EQ(PixelAt(image, 30, y), clBlue) << y;
        EXPECT_EQ(PixelAt(image, 30, 17), clWhite);
        EXPECT_EQ(PixelAt(image, 30, 23), clWhite);
        EXPECT_EQ(PixelAt(image, 8, 20), clWhite); // flat: nothing beyond the start
    }
    {
        TPropList list;
        auto* pen = list.Add<TPenProp>("Pen");
        // Width and colour are left at their defaults. The line must be black and one pixel thick,
        // so rows 4 and 6 stay white.
        pen->SetPenStyle(psDot);
        TSheet sheet(60, 10);
        pen->Setup(sheet.Canvas.get(), 100);
        sheet.Canvas->Brush().Style = bsClear;
        sheet.Canvas->MoveTo(0, 5);
        sheet.Canvas->LineTo(60, 5);
        const QImage& image = sheet.Done();
        int black = 0, white = 0;
        for (int x = 0; x < 60; ++x)
            (PixelAt(image, x, 5) == clBlack ? black : white)++;
        EXPECT_GT(black, 10);
        EXPECT_GT(white, 10);
        EXPECT_EQ(PixelAt(image, 30, 4), clWhite);
        EXPECT_EQ(PixelAt(image, 30, 6), clWhite);
    }
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "on the frame");
        TPropList list;
        auto* pen = list.Add<TPenProp>("Pen");
        // 4000 is a four-pixel band at scale 100.
        pen->SetWidth(4000);
        pen->SetSolidAsInside(inside);
        TSheet sheet(40, 40);
        pen->Setup(sheet.Canvas.get(), 100);
        sheet.Canvas->Brush().Style = bsClear;
        sheet.Canvas->Rectangle(10, 10, 30, 30);
        const QImage& image = sheet.Done();
        if (inside) {
            // Inside: the band lies within the frame's columns 10 to 29. Columns 10 to 13 and 26
            // to 29 are black, and 9, 14, 25 and 30 are white.
            for (int x : {10, 13, 26, 29})
                EXPECT_EQ(PixelAt(image, x, 20), clBlack) << x;
            for (int x : {9, 14, 25, 30})
                EXPECT_EQ(PixelAt(image, x, 20), clWhite) << x;
        } else {
            // On the frame: the band straddles the edge, reaching out to x 8, and the middle stays
            // white.
            EXPECT_EQ(PixelAt(image, 8, 20), clBlack);
            EXPECT_EQ(PixelAt(image, 20, 20), clWhite);
        }
    }
}

// A font through Setup: its colour, and its height at the scale.
TEST(GraphicPropsPaint, FontHeightFollowsTheScale)
{
    TPropList list;
    auto* font = list.Add<TFontProp>("Font");
    font->SetSize(20000);
    font->SetColor(clRed);
    // Draws "H" at the given scale and returns the height spanned by non-white pixels. Every inked
    // pixel must be exactly the font colour.
    auto inkHeight = [&](int32_t scale) {
        TSheet sheet(200, 200);
        font->Setup(sheet.Canvas.get(), scale);
        sheet.Canvas->Brush().Style = bsClear;
        sheet.Canvas->TextOut(10, 10, "H");
        const QImage& image = sheet.Done();
        int top = -1, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (PixelAt(image, x, y) != clWhite) {
                    EXPECT_EQ(PixelAt(image, x, y), clRed);
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return bottom - top + 1;
    };
    const int at100 = inkHeight(100), at200 = inkHeight(200);
    EXPECT_GT(at100, 15);
    // Twice the scale gives twice the inked height, within 2 pixels.
    EXPECT_NEAR(at200, 2 * at100, 2);
}

// Pictures: a transparent bitmap leaves its mask colour out, a frame of the
// grid fills the rectangle, and the fast buffer copies into a target buffer.
TEST(GraphicPropsPaint, PictureDraw)
{
    TPropList list;
    auto* picture = list.Add<TPictureProp>("Picture");
    const TBitmap bmp = CoordinateBitmap(4, 4);
    picture->SetGraphic(&bmp);
    // The mask colour is source pixel (0,0). The 4x4 drawn into 8x8 gives each source pixel 2x2
    // pixels, so (0,0) and (1,1) are masked white, (2,0) shows source (1,0) and (7,7) shows (3,3).
    picture->SetMaskColor(bmp.GetPixel(0, 0));
    picture->SetMasked(true);
    {
        TSheet sheet(20, 20);
        picture->Draw(*sheet.Canvas, false, {0, 0, 8, 8});
        const QImage& image = sheet.Done();
        EXPECT_EQ(PixelAt(image, 0, 0), clWhite);
        EXPECT_EQ(PixelAt(image, 1, 1), clWhite);
        EXPECT_EQ(PixelAt(image, 2, 0), bmp.GetPixel(1, 0));
        EXPECT_EQ(PixelAt(image, 7, 7), bmp.GetPixel(3, 3));
        EXPECT_EQ(PixelAt(image, 8, 8), clWhite);
    }
    {
        TSheet sheet(20, 20);
        // With this argument false, the mask colour is drawn: (0,0) shows source (0,0).
        picture->Draw(*sheet.Canvas, false, {0, 0, 8, 8}, nullptr, false);
        EXPECT_EQ(PixelAt(sheet.Done(), 0, 0), bmp.GetPixel(0, 0));
    }
    // A 2x2 grid of frames, each 2x2 source pixels. Frame 3 is source columns and rows 2 to 3,
    // stretched over 8x8 from (4,4).
    picture->SetColumns(2);
    picture->SetRows(2);
    {
        TSheet sheet(20, 20);
        picture->Draw(*sheet.Canvas, true, {4, 4, 12, 12}, nullptr, true, 3); // the bottom-right frame
        const QImage& image = sheet.Done();
        EXPECT_EQ(PixelAt(image, 4, 4), bmp.GetPixel(2, 2));
        EXPECT_EQ(PixelAt(image, 11, 11), bmp.GetPixel(3, 3));
        EXPECT_EQ(PixelAt(image, 3, 3), clWhite);
    }
    // A clip there was stays.
    {
        TSheet sheet(20, 20);
        // The clip set before Draw must be the canvas clip after it. (7,7) lies right of that clip
        // and stays white.
        sheet.Canvas->IntersectClipRect({0, 0, 6, 20});
        picture->Draw(*sheet.Canvas, false, {0, 0, 8, 8}, nullptr, false);
        EXPECT_EQ(sheet.Canvas->ClipRect(), (TRect{0, 0, 6, 20}));
        EXPECT_EQ(PixelAt(sheet.Done(), 7, 7), clWhite);
    }
    // With the fast buffer the frame is checked in target, not on the canvas. The throwaway 1x1
    // sheet is needed only for the canvas argument.
    picture->SetFastBuffer(true);
    TAlphaBuffer target;
    target.AllocBuffer(16, 16, 0, true);
    // The temporary TSheet lives until the end of the full expression, so its canvas outlives the
    // Draw call.
    picture->Draw(*std::make_unique<TSheet>(1, 1)->Canvas, true, {0, 0, 16, 16}, &target, true, 1);
    // Frame 1 spans source columns 2 to 3, stretched over 16 pixels, 8 per source column. So x 15
    // shows column 3, and row 0 shows source row 0.
    const QRgb p = target.Image().pixel(15, 0);
    EXPECT_EQ(qAlpha(p), 255);
    EXPECT_EQ(RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))),
        bmp.GetPixel(3, 0)); // frame 1: columns 2-3, rows 0-1
}

// The default background covers the target with the picture; without the
// picture the brush fills it, and without the brush only the picture is there.
TEST(GraphicPropsPaint, BackgroundDraw)
{
    TPropList list;
    auto* bg = list.Add<TBackgroundOptionsProp>("Background");
    auto* brush = list.Add<TBrushProp>("Brush");
    auto* picture = list.Add<TPictureProp>("Picture");
    brush->SetColor(clBlue);
    const TBitmap bmp = CoordinateBitmap(4, 4);
    picture->SetGraphic(&bmp);
    const TRect target{5, 5, 45, 25};
    {
        TSheet sheet(50, 30);
        // With default options the picture covers the 40x20 target. (5,5) shows source (0,0) and
        // (44,24) shows (3,3). (4,4) and (45,25) lie outside and stay white.
        bg->Draw(*sheet.Canvas, target, 100, brush, picture);
        const QImage& image = sheet.Done();
        EXPECT_EQ(PixelAt(image, 5, 5), bmp.GetPixel(0, 0));
        EXPECT_EQ(PixelAt(image, 44, 24), bmp.GetPixel(3, 3));
        EXPECT_EQ(PixelAt(image, 4, 4), clWhite);
        EXPECT_EQ(PixelAt(image, 45, 25), clWhite);
    }
    bg->SetPictureEnabled(false);
    {
        TSheet sheet(50, 30);
        // With the picture off, the brush fills exactly the target. Column 45 and row 25 lie
        // outside it.
        bg->Draw(*sheet.Canvas, target, 100, brush, picture);
        const QImage& image = sheet.Done();
        EXPECT_EQ(PixelAt(image, 5, 5), clBlue);
        EXPECT_EQ(PixelAt(image, 44, 24), clBlue);
        EXPECT_EQ(PixelAt(image, 45, 24), clWhite);
        EXPECT_EQ(PixelAt(image, 44, 25), clWhite);
    }
    bg->SetPictureEnabled(true);
    bg->SetBrushEnabled(false);
    // Brush off, picture centred: the 4x4 in the 40x20 target starts at 5+(40-4)/2 = 23 and
    // 5+(20-4)/2 = 13. Nothing fills (6,6).
    bg->SetPictureOptions(BackgroundOption(bpCenterHoriz) | BackgroundOption(bpCenterVert));
    {
        TSheet sheet(50, 30);
        bg->Draw(*sheet.Canvas, target, 100, brush, picture);
        const QImage& image = sheet.Done();
        EXPECT_EQ(PixelAt(image, 23, 13), bmp.GetPixel(0, 0));
        EXPECT_EQ(PixelAt(image, 6, 6), clWhite);
    }
    // A gradient brush stays inside the target.
    brush->SetMethod(bmGradient);
    brush->SetGradStyle(gsElliptic);
    brush->SetGradBeginColor(clRed);
    brush->SetGradEndColor(clYellow);
    bg->SetBrushEnabled(true);
    bg->SetPictureEnabled(false);
    TSheet sheet(50, 30);
    bg->Draw(*sheet.Canvas, target, 100, brush, picture);
    const QImage& image = sheet.Done();
    // The elliptic gradient marks the centre. (4,15) and (25,4) lie outside the target and stay
    // white.
    EXPECT_NE(PixelAt(image, 25, 15), clWhite);
    EXPECT_EQ(PixelAt(image, 4, 15), clWhite);
    EXPECT_EQ(PixelAt(image, 25, 4), clWhite);
}

// A sheet of brushes, gradients, bitmap fills, pens and fonts drawn through
// their properties, written under the build tree for a person to look at.
TEST(GraphicPropsPaint, Screenshot)
{
    // Only the solid swatch is checked; the rest is written to a PNG for a person to look at.
    TSheet sheet(520, 520);
    TCanvas& c = *sheet.Canvas;
    TPropList list;
    auto* brush = list.Add<TBrushProp>("Brush");
    auto* pen = list.Add<TPenProp>("Pen");
    auto* font = list.Add<TFontProp>("Font");

    // Row 1: hatches.
    brush->SetColor(clNavy);
    // Seven swatches, each 60 wide, placed every 70 pixels from x 10.
    int x = 10;
    for (const TBrushStyle s : {bsSolid, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross}) {
        brush->SetBrushStyle(s);
        brush->Setup(&c, 100);
        pen->Setup(&c, 100);
        c.Rectangle(x, 10, x + 60, 60);
        x += 70;
    }
    // Row 2: gradients.
    brush->SetMethod(bmGradient);
    brush->SetGradBeginColor(clYellow);
    brush->SetGradEndColor(clMaroon);
    x = 10;
    // Steps through every style value from gsHorizontal to gsBottomRight as integers.
    for (int g = gsHorizontal; g <= gsBottomRight; ++g) {
        brush->SetGradStyle(TGradientStyle(g));
        // Clips each gradient to its swatch, then restores the state so later swatches and rows
        // are unclipped.
        c.SaveState();
        c.IntersectClipRect({x, 70, x + 55, 120});
        brush->PaintAlternate(c, {x, 70, x + 55, 120}, {x, 70, x + 55, 120});
        c.RestoreState();
        x += 63;
    }
    // Row 3: bitmap fills.
    TBitmap bmp(8, 8);
    bmp.Fill(clWhite);
    for (int i = 0; i < 8; ++i) {
        bmp.SetPixel(i, i, clRed);
        bmp.SetPixel(7 - i, i, clGreen);
    }
    brush->SetMethod(bmBitmap);
    brush->SetBitmap(&bmp);
    x = 10;
    for (const TBitmapDisplay d : {bdTile, bdStretch, bdCenter}) {
        brush->SetBitmapDisplay(d);
        brush->PaintAlternate(c, {x, 130, x + 90, 190}, {x, 130, x + 90, 190});
        x += 100;
    }
    // The last bitmap swatch masks out white over an aqua fill, so aqua shows wherever the bitmap
    // is white.
    brush->SetBitmapMaskColor(clWhite);
    brush->SetBitmapMasked(true);
    brush->SetBitmapDisplay(bdStretch);
    c.Brush().Color = clAqua;
    c.FillRect({x, 130, x + 90, 190});
    brush->PaintAlternate(c, {x, 130, x + 90, 190}, {x, 130, x + 90, 190});

    // Row 4: pens.
    c.Brush().Style = bsClear;
    struct {
        TPenStyle Style;
        int32_t Width;
        TPenEndCap Cap;
        TColor Color;
    } pens[] = {{psSolid, 1000, pecRound, clBlack}, {psDash, 1000, pecRound, clBlack}, {psDot, 1000, pecRound, clBlack},
        {psDashDot, 3000, pecFlat, clBlue}, {psSolid, 6000, pecFlat, clRed}, {psSolid, 6000, pecSquare, clRed},
        {psSolid, 6000, pecRound, clRed}, {psDash, 4000, pecRound, clGreen}};
    // Eight pen lines, 14 pixels apart, from y 205.
    int y = 205;
    for (const auto& p : pens) {
        pen->SetPenStyle(p.Style);
        pen->SetWidth(p.Width);
        pen->SetEndCap(p.Cap);
        pen->SetColor(p.Color);
        pen->Setup(&c, 100);
        c.MoveTo(20, y);
        c.LineTo(240, y);
        y += 14;
    }
    pen->SetPenStyle(psSolid);
    pen->SetColor(clBlack);
    pen->SetWidth(6000);
    // Draws a thick frame, then a one-pixel red frame on the same rectangle to mark the figure's
    // edge. The width and colour are set back for the next pass.
    for (const bool inside : {true, false}) {
        pen->SetSolidAsInside(inside);
        pen->Setup(&c, 100);
        const int left = inside ? 270 : 390;
        c.Rectangle(left, 210, left + 100, 300);
        pen->SetWidth(1000);
        pen->SetColor(clRed);
        pen->Setup(&c, 100);
        c.Rectangle(left, 210, left + 100, 300); // the figure's frame
        pen->SetWidth(6000);
        pen->SetColor(clBlack);
    }

    // Rows 5-8: fonts, at 100 % and at 200 %.
    y = 315;
    font->SetColor(clNavy);
    for (const auto& [name, size, style] :
        {std::tuple{"Arial", 10000, TFontStyles(0)}, {"Times New Roman", 14000, TFontStyles(fsBold)},
            {"Courier New", 12000, TFontStyles(fsItalic | fsUnderline)}, {"Arial", 18000, TFontStyles(fsStrikeOut)}}) {
        font->SetFontName(name);
        font->SetSize(size);
        font->SetFontStyle(style);
        font->Setup(&c, 100);
        c.TextOut(10, y + 10, QStringLiteral("%1 %2").arg(name).arg(size / 1000));
        font->Setup(&c, 200);
        // Includes Cyrillic letters as well as Latin ones.
        c.TextOut(260, y, "Aa Яя");
        y += 50;
    }

    const QImage& image = sheet.Done();
    // VARNEX_TEST_OUTPUT gives the output folder as a string. mkpath makes the folder when it is
    // missing.
    const QString dir = QStringLiteral(VARNEX_TEST_OUTPUT);
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + "/graphic_props.png"));
    // (40,35) lies inside the first swatch, painted with a solid navy brush.
    EXPECT_EQ(PixelAt(image, 40, 35), clNavy); // the solid swatch
}
