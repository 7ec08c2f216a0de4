// Hostile input to the painting utilities: gradients, bitmap fills, opaque
// regions and alpha buffers with empty, reversed and huge rectangles and
// coordinates at the ends of the 32-bit range; and the pixel rules the fills
// keep (nothing painted outside the rectangle, right and bottom exclusive).
#include "vector/paint_utils.h"

#include "platform/canvas_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace varnex;

namespace {

constexpr int32_t Min = INT32_MIN;
constexpr int32_t Max = INT32_MAX;

class PaintReviewTest : public varnex::test::TCanvasFixture {
protected:
    // Pixels outside r that are not white.
    int Outside(const TRect& r) const
    {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom))
                    n += Px(x, y) != clWhite;
        return n;
    }
    int Inside(const TRect& r, TColor c) const
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Px(x, y) == c;
        return n;
    }
};

const TGradientStyle AllStyles[] = {
    gsHorizontal, gsVertical, gsSquare, gsElliptic, gsTopLeft, gsTopRight, gsBottomLeft, gsBottomRight};

} // namespace

TEST_F(PaintReviewTest, GradientsStayInsideTheirRectangleAndCoverIt)
{
    const TRect rects[] = {{5, 4, 25, 20}, {3, 3, 4, 4}, {10, 2, 11, 28}, {2, 10, 38, 11}, {0, 0, 40, 30}};
    for (const TRect& r : rects) {
        for (TGradientStyle style : AllStyles) {
            Reset(40, 30);
            FillGradient(*Canvas, r, style, pmCopy, clBlack, clRed);
            Done();
            // The outermost ellipse reaches past the corners (half-axes of the
            // width and height / 1.4): the caller clips it to the figure.
            if (style != gsElliptic) {
                EXPECT_EQ(Outside(r), 0) << "style " << int(style) << " rect " << r.Left << "," << r.Top << ","
                                         << r.Right << "," << r.Bottom;
            }
            EXPECT_EQ(Inside(r, clWhite), 0) << "style " << int(style) << " leaves pixels unpainted";
        }
    }
}

TEST_F(PaintReviewTest, GradientsWithHostileRectanglesDoNotCrash)
{
    const TRect rects[] = {{Min, Min, Max, Max}, {Max, Max, Min, Min}, {Min, 0, Min + 1, 10},
        {Max - 1, Max - 1, Max, Max}, {0, 0, Max, 30}, {-100000000, -5, 100000000, 35}};
    for (const TRect& r : rects) {
        Reset(40, 30);
        for (TGradientStyle style : AllStyles) {
            FillGradient(*Canvas, r, style, pmXor, TColor(0x80000005), clNone);
            FillGradient(*Canvas, r, TGradientStyle(99), TPenMode(99), clRed, clBlue);
        }
        Done();
        // Nothing lands outside the rectangle (the image is white there).
        EXPECT_EQ(Outside(r), 0) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

TEST_F(PaintReviewTest, BitmapFillsWithHostileRectanglesDoNotCrash)
{
    TBitmap bitmap(3, 2);
    bitmap.Fill(clRed);
    bitmap.SetPixel(0, 0, clBlue);
    const TRect rects[] = {{Min, Min, Max, Max}, {Max, Max, Min, Min}, {Min, 0, Min + 1, 10},
        {Max - 1, Max - 1, Max, Max}, {-100000000, -5, 100000000, 35}, {5, 5, 15, 15}};
    const TRect device{0, 0, 40, 30};
    for (const TRect& fill : rects) {
        Reset(40, 30);
        for (TBitmapDisplay display : {bdTile, bdCenter, bdStretch})
            for (int32_t scale : {0, -100, 100, Max, Min}) {
                TBitmapFillCache cache;
                PaintBitmapFill(*Canvas, fill, device, true, scale, &cache, display, bitmap);
                PaintBitmapFill(*Canvas, fill, device, false, scale, nullptr, display, bitmap);
                PaintBitmapFill(*Canvas, fill, fill, false, scale, nullptr, TBitmapDisplay(77), bitmap);
            }
        Done();
        // Nothing lands outside the fill rectangle (the image is white there).
        EXPECT_EQ(Outside(fill), 0) << fill.Left << "," << fill.Top << "," << fill.Right << "," << fill.Bottom;
    }
}

TEST_F(PaintReviewTest, TiledFillOfAHugeRectangleIsAnchoredAtItsCorner)
{
    // The fill rectangle starts far to the left and above: the tiles still
    // line up with its corner, and only the visible part is built.
    TBitmap bitmap(3, 2);
    bitmap.Fill(clRed);
    bitmap.SetPixel(0, 0, clBlue);
    const TRect fill{-3000000, -2000000, 3000000, 2000000}; // multiples of 3 and 2
    PaintBitmapFill(*Canvas, fill, {0, 0, 40, 30}, false, 100, nullptr, bdTile, bitmap);
    Done();
    EXPECT_EQ(Px(0, 0), clBlue);
    EXPECT_EQ(Px(3, 2), clBlue);
    EXPECT_EQ(Px(1, 0), clRed);
    EXPECT_EQ(Px(0, 1), clRed);
}

TEST(PaintReviewRegionTest, OpaqueRegionWithHostileDestinations)
{
    TBitmap bitmap(4, 3);
    bitmap.Fill(clWhite);
    bitmap.SetPixel(1, 1, clBlack);
    const TRect dests[] = {{Min, Min, Max, Max}, {Max, Max, Min, Min}, {0, 0, 0, 0}, {Max - 4, Max - 3, Max, Max},
        {Min, Min, Min + 4, Min + 3}, {0, 0, 4, 3}, {0, 0, 40000, 30000}};
    for (const TRect& d : dests) {
        (void)BitmapOpaqueRegion(bitmap, 4, 3, clWhite, d);
        (void)BitmapOpaqueRegion(bitmap, Max, Max, clWhite, d);
        (void)BitmapOpaqueRegion(bitmap, Min, -1, clWhite, d);
        TRegion r(TRect{0, 0, 10, 10});
        IntersectBitmapMaskRegion(bitmap, d, r);
    }
    // Unscaled: exactly the one black pixel, moved to the destination.
    std::optional<TRegion> one = BitmapOpaqueRegion(bitmap, 4, 3, clWhite, {10, 20, 14, 23});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetBox(), (TRect{11, 21, 12, 22}));
    // Scaled ten times: a 10 x 10 block.
    std::optional<TRegion> ten = BitmapOpaqueRegion(bitmap, 4, 3, clWhite, {0, 0, 40, 30});
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->GetBox(), (TRect{10, 10, 20, 20}));
    TBitmap empty;
    EXPECT_FALSE(BitmapOpaqueRegion(empty, 4, 3, clWhite, {0, 0, 4, 3}));
}

TEST_F(PaintReviewTest, AlphaBufferWithHostileRectangles)
{
    const TRect rects[] = {{Min, Min, Min + 10, Min + 10}, {Max - 10, Max - 10, Max, Max}, {-5, -5, 5, 5}};
    for (const TRect& r : rects) {
        TAlphaBuffer buffer;
        if (buffer.BeginPaint(Canvas.get(), r)) {
            buffer.Canvas()->Brush().Color = clRed;
            buffer.Canvas()->FillRect(r);
            buffer.EndPaint(50);
        }
    }
    TAlphaBuffer source;
    source.PaintGraphic(4, 4, [](TCanvas& c) {
        c.Brush().Color = clRed;
        c.FillRect({0, 0, 4, 4});
    });
    TAlphaBuffer target;
    target.PaintGraphic(10, 10, {});
    const TRect dests[] = {{Min, Min, Max, Max}, {Max, Max, Min, Min}, {Min, 0, 5, 5}, {0, 0, 10, 10}};
    for (const TRect& d : dests) {
        (void)source.StretchTo(target, d, {0, 0, 4, 4});
        (void)source.StretchTo(target, d, {Min, Min, Max, Max});
    }
    Done();
    // Only the buffer that reaches into the image lands on it, and only inside its rectangle.
    EXPECT_NE(Px(0, 0), clWhite);
    EXPECT_NE(Px(4, 4), clWhite);
    EXPECT_EQ(Outside({-5, -5, 5, 5}), 0);
}

TEST_F(PaintReviewTest, TiledFillBuildsTilesOnlyForWhatTheCanvasCanShow)
{
    // A caller that passes the fill rectangle itself as the clip: the tile
    // image is made for the 40 x 30 surface, not for 200000 x 200000 pixels.
    TBitmap bitmap(3, 2);
    bitmap.Fill(clRed);
    bitmap.SetPixel(0, 0, clBlue);
    const TRect fill{-99999, -100000, 100002, 100000}; // corner at a multiple of 3 and 2 left and above
    TBitmapFillCache cache;
    PaintBitmapFill(*Canvas, fill, fill, false, 100, &cache, bdTile, bitmap);
    Done();
    EXPECT_LE(cache.Tile.width(), 40 + 3);
    EXPECT_LE(cache.Tile.height(), 30 + 2);
    EXPECT_EQ(Px(0, 0), clBlue);
    EXPECT_EQ(Px(3, 2), clBlue);
    EXPECT_EQ(Px(2, 1), clRed);
    EXPECT_EQ(Px(39, 29), clRed);
}
