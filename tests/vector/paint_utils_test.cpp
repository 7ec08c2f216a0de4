// Clip helpers, bitmap masks, gradient and bitmap fills, editor cursors, the
// pen probe and the alpha buffer, checked on pixels of QImage canvases.
#include "vector/editor_cursors.h"
#include "vector/paint_utils.h"

#include "platform/canvas_fixture.h"
#include "platform/cursors.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace varnex;

namespace {

// Tests draw on Canvas and read pixels back with Px and Count, each calling Done before reading.
// Reset starts again at a given size, and tests that pass a colour get that colour as the
// background instead of white.
class PaintTest : public varnex::test::TCanvasFixture {
protected:
    // Gathers the distinct colours inside r, with Right and Bottom excluded as in Rect. A
    // one-element set proves the area is one solid colour, and the set size counts gradient
    // shades.
    std::set<TColor> Colours(const TRect& r) const
    {
        std::set<TColor> s;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                s.insert(Px(x, y));
        return s;
    }
};

} // namespace

// ---------------------------------------------------------------- clip regions

TEST_F(PaintTest, IntersectClipRegionReturnsThePreviousClip)
{
    // With no clip on the canvas yet, the helper installs the region itself as the clip and
    // returns no previous value.
    std::optional<TRegion> none = IntersectClipRegion(*Canvas, TRegion(Rect(0, 0, 20, 20)));
    EXPECT_FALSE(none.has_value()) << "there was no clip";
    EXPECT_EQ(Canvas->ClipRect(), Rect(0, 0, 20, 20));
    // This call intersects 10..40 x 10..30 with the current 0..20 x 0..20 clip and hands back that
    // older clip, so the caller can restore it.
    std::optional<TRegion> previous = IntersectClipRegion(*Canvas, TRegion(Rect(10, 10, 40, 30)));
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->GetBox(), Rect(0, 0, 20, 20));
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    // Restoring the clip after the fill does not undo painting already done under the narrower
    // clip.
    Canvas->SelectClipRegion(previous);
    EXPECT_EQ(Canvas->ClipRect(), Rect(0, 0, 20, 20)) << "restored by the caller";
    Done();
    // Only the intersection 10..20 x 10..20 received red: 10 x 10 = 100 pixels.
    EXPECT_EQ(Count(clRed, Rect(0, 0, 40, 30)), 100);
    EXPECT_EQ(Px(15, 15), clRed);
}

TEST_F(PaintTest, SelectClipPathRegionClipsToThePathWithinTheOldClip)
{
    Canvas->IntersectClipRect(Rect(0, 0, 20, 30));
    Canvas->BeginPath();
    Canvas->Rectangle(10, 5, 31, 26); // figure 10..29 x 5..24
    Canvas->EndPath();
    // The path becomes the clip, intersected with the old 0..20 x 0..30, so only 10..20 x 5..25
    // can be painted. The old clip is returned and the path is used up.
    std::optional<TRegion> previous = SelectClipPathRegion(*Canvas);
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->GetBox(), Rect(0, 0, 20, 30));
    EXPECT_FALSE(Canvas->HasPath());
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Done();
    EXPECT_EQ(Px(15, 15), clRed);
    EXPECT_EQ(Px(25, 15), clWhite) << "outside the old clip";
    EXPECT_EQ(Px(5, 15), clWhite) << "outside the path";
    EXPECT_EQ(Px(15, 2), clWhite);
}

TEST_F(PaintTest, SelectClipPathRegionWithoutAPathClipsEverything)
{
    // With no path the test expects no returned region, yet an empty clip is installed, so the
    // following fill paints no pixel at all.
    std::optional<TRegion> previous = SelectClipPathRegion(*Canvas);
    EXPECT_FALSE(previous.has_value());
    ASSERT_TRUE(Canvas->HasClip());
    EXPECT_TRUE(Canvas->GetClipRegion()->IsEmpty());
    Canvas->Brush().Color = clRed;
    Canvas->FillRect(Rect(0, 0, 40, 30));
    Done();
    EXPECT_EQ(Count(clRed, Rect(0, 0, 40, 30)), 0);
}

// ---------------------------------------------------------------- bitmap masks

namespace {

// 4 x 3, transparent colour fuchsia:
//   X . X X
//   . . . .
//   X X . X
TBitmap MaskFixture()
{
    // Black marks the opaque pixels of the diagram above; every other pixel keeps the fuchsia that
    // the bitmap treats as transparent.
    TBitmap bmp(4, 3);
    bmp.Fill(clFuchsia);
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {3, 0}, {0, 2}, {1, 2}, {3, 2}})
        bmp.SetPixel(x, y, clBlack);
    bmp.SetTransparentColor(clFuchsia);
    return bmp;
}

} // namespace

TEST(BitmapMaskTest, OpaqueRegionIsBuiltFromRuns)
{
    TBitmap bmp = MaskFixture();
    // At the source size each bitmap pixel maps to one destination pixel shifted by the origin
    // (10, 20). The box equals the destination because opaque pixels touch all four edges.
    std::optional<TRegion> region = BitmapOpaqueRegion(bmp, 4, 3, clFuchsia, Rect(10, 20, 14, 23));
    ASSERT_TRUE(region.has_value());
    const char* rows[] = {"X.XX", "....", "XX.X"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(region->Contains(10 + x, 20 + y), rows[y][x] == 'X') << x << "," << y;
    EXPECT_EQ(region->GetBox(), Rect(10, 20, 14, 23));
}

TEST(BitmapMaskTest, OpaqueRegionScalesToTheDestination)
{
    TBitmap bmp = MaskFixture();
    // At double size each source pixel covers a 2 x 2 block, which is why the expected mask is
    // read at rows[y / 2][x / 2].
    std::optional<TRegion> region = BitmapOpaqueRegion(bmp, 4, 3, clFuchsia, Rect(0, 0, 8, 6));
    ASSERT_TRUE(region.has_value());
    const char* rows[] = {"X.XX", "....", "XX.X"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(region->Contains(x, y), rows[y / 2][x / 2] == 'X') << x << "," << y;
    // Halved: odd rows and columns vanish or merge, nothing lies outside.
    std::optional<TRegion> half = BitmapOpaqueRegion(bmp, 4, 3, clFuchsia, Rect(0, 0, 2, 2));
    // At half size only the bounds are checked: the result must stay within 0..2 x 0..2.
    ASSERT_TRUE(half.has_value());
    EXPECT_TRUE(Rect(0, 0, 2, 2).Contains(half->GetBox().TopLeft()));
    EXPECT_LE(half->GetBox().Right, 2);
    EXPECT_LE(half->GetBox().Bottom, 2);
}

TEST(BitmapMaskTest, AllTransparentGivesNoRegion)
{
    TBitmap bmp(5, 5);
    bmp.Fill(clLime);
    // A bitmap made only of its transparent colour yields no region, and an empty bitmap yields
    // none either.
    EXPECT_FALSE(BitmapOpaqueRegion(bmp, 5, 5, clLime, Rect(0, 0, 5, 5)).has_value());
    EXPECT_FALSE(BitmapOpaqueRegion(TBitmap(), 5, 5, clLime, Rect(0, 0, 5, 5)).has_value());
    TRegion region(Rect(0, 0, 100, 100));
    // Intersecting with a mask that has no opaque pixel empties the region, even one as large as
    // 100 x 100.
    IntersectBitmapMaskRegion(bmp, Rect(0, 0, 5, 5), region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST(BitmapMaskTest, IntersectBitmapMaskRegionKeepsOnlyOpaquePixels)
{
    TBitmap bmp = MaskFixture();
    TRegion region(Rect(0, 0, 3, 100)); // the first three columns only
    // The region is cut down to the mask's opaque pixels. (3, 0) is opaque in the bitmap but lies
    // outside the first three columns, so it stays out.
    IntersectBitmapMaskRegion(bmp, Rect(0, 0, 4, 3), region);
    EXPECT_TRUE(region.Contains(0, 0));
    EXPECT_FALSE(region.Contains(1, 0));
    EXPECT_FALSE(region.Contains(3, 0)) << "outside the first region";
    EXPECT_TRUE(region.Contains(1, 2));
}

// ---------------------------------------------------------------- gradient

TEST_F(PaintTest, GradientOfEqualColoursIsOneSolidFill)
{
    // Drawn with XOR over white: shapes laid over each other would show.
    const TColor colour = 0x336699;
    // XOR over white gives the complement. A pixel painted twice would turn white again and break
    // the one-colour set.
    const TColor expected = colour ^ 0xFFFFFF;
    // Walks every style from gsHorizontal to gsBottomRight, relying on them being consecutive
    // values.
    for (int s = gsHorizontal; s <= gsBottomRight; ++s) {
        Reset(40, 30);
        Canvas->IntersectClipRect(Rect(5, 5, 35, 25));
        FillGradient(*Canvas, Rect(5, 5, 35, 25), TGradientStyle(s), pmXor, colour, colour);
        Done();
        EXPECT_EQ(Colours(Rect(5, 5, 35, 25)), std::set<TColor>{expected}) << "style " << s;
        // The pixel just above-left of the rectangle and the one at its exclusive bottom-right
        // corner stay white, so the clip held.
        EXPECT_EQ(Px(4, 4), clWhite);
        EXPECT_EQ(Px(35, 25), clWhite);
    }
}

TEST_F(PaintTest, GradientRunsFromTheBeginToTheEndColour)
{
    // 0x0000FF reads as red 255 through GetRValue, so the red channel measures progress from the
    // begin colour to the end colour. The limits 12 and 243 allow for bands. For gsSquare and
    // gsElliptic the cases put the begin colour at a corner and the end colour at the centre (20,
    // 15).
    const TRect r = Rect(0, 0, 40, 30);
    struct Case {
        TGradientStyle style;
        TPoint beginAt;
        TPoint endAt;
    } cases[] = {
        {gsHorizontal, {0, 15}, {39, 15}},
        {gsVertical, {20, 0}, {20, 29}},
        {gsSquare, {0, 0}, {20, 15}},
        {gsElliptic, {0, 0}, {20, 15}},
        {gsTopLeft, {0, 0}, {39, 29}},
        {gsTopRight, {39, 0}, {0, 29}},
        {gsBottomLeft, {0, 29}, {39, 0}},
        {gsBottomRight, {39, 29}, {0, 0}},
    };
    for (const Case& c : cases) {
        Reset(40, 30);
        Canvas->IntersectClipRect(r);
        FillGradient(*Canvas, r, c.style, pmCopy, 0x000000, 0x0000FF);
        Done();
        EXPECT_LE(GetRValue(Px(c.beginAt.X, c.beginAt.Y)), 12) << "style " << int(c.style);
        EXPECT_GE(GetRValue(Px(c.endAt.X, c.endAt.Y)), 243) << "style " << int(c.style);
        EXPECT_EQ(Count(clWhite, r), 0) << "the whole rectangle is painted, style " << int(c.style);
    }
}

TEST_F(PaintTest, HorizontalGradientStepsAreMonotonicBands)
{
    Reset(100, 10);
    FillGradient(*Canvas, Rect(0, 0, 100, 10), gsHorizontal, pmCopy, 0x000000, 0x0000FF);
    Done();
    // Both exact end colours appear, in the first and last columns.
    EXPECT_EQ(Px(0, 0), clBlack);
    EXPECT_EQ(Px(99, 9), 0x0000FF);
    for (int x = 1; x < 100; ++x) {
        // Red never decreases from left to right, and each column holds one colour from top to
        // bottom.
        EXPECT_GE(GetRValue(Px(x, 5)), GetRValue(Px(x - 1, 5)));
        EXPECT_EQ(Px(x, 0), Px(x, 9)) << "bands cover the full height";
    }
}

TEST_F(PaintTest, GradientStepsAreLimitedByTheColourDistance)
{
    // Four shades of red across 40 pixels: four bands of 10.
    Reset(40, 4);
    // The red distance is 13 - 10 = 3, which caps the steps at three across 40 pixels. Only three
    // shades appear, and the ends stay exactly 10 and 13.
    FillGradient(*Canvas, Rect(0, 0, 40, 4), gsHorizontal, pmCopy, RGB(10, 0, 0), RGB(13, 0, 0));
    Done();
    EXPECT_EQ(Colours(Rect(0, 0, 40, 4)).size(), 3u) << "N = 3: 10, 11 and 13";
    EXPECT_EQ(GetRValue(Px(0, 0)), 10);
    EXPECT_EQ(GetRValue(Px(39, 0)), 13);
}

TEST_F(PaintTest, GradientPaintsAOnePixelArea)
{
    // The square limit (half the size) is 0 for one pixel; one step is still drawn.
    for (TGradientStyle style : {gsSquare, gsElliptic, gsHorizontal}) {
        Reset(3, 3);
        Canvas->IntersectClipRect(Rect(1, 1, 2, 2)); // the elliptic style paints beyond its rectangle
        FillGradient(*Canvas, Rect(1, 1, 2, 2), style, pmCopy, clRed, clBlue);
        Done();
        // A one-pixel area still gets the begin colour, and the clip keeps the elliptic style off
        // its neighbours.
        EXPECT_EQ(Px(1, 1), clRed) << "style " << int(style);
        EXPECT_EQ(Px(0, 0), clWhite) << "style " << int(style);
        EXPECT_EQ(Px(2, 2), clWhite) << "style " << int(style);
    }
}

TEST_F(PaintTest, GradientKeepsTheCanvasState)
{
    // A green pen and a cross brush are set so the checks below can see that FillGradient puts the
    // pen colour, pen mode and brush style back.
    Canvas->Pen().Color = clGreen;
    Canvas->Brush().Style = bsCross;
    FillGradient(*Canvas, Rect(0, 0, 40, 30), gsVertical, pmXor, clRed, clBlue);
    EXPECT_EQ(Canvas->Pen().Color, clGreen);
    EXPECT_EQ(Canvas->Pen().Mode, pmCopy);
    EXPECT_EQ(Canvas->Brush().Style, bsCross);
    // XOR twice: the picture comes back.
    FillGradient(*Canvas, Rect(0, 0, 40, 30), gsVertical, pmXor, clRed, clBlue);
    Done();
    EXPECT_EQ(Colours(Rect(0, 0, 40, 30)), std::set<TColor>{clWhite});
}

// ---------------------------------------------------------------- bitmap fill

namespace {

// 3 x 2 with six distinct colours.
TBitmap TileFixture()
{
    // Index i fills column i % 3 of row i / 3, so the six colours appear in reading order.
    TBitmap bmp(3, 2);
    TColor colours[6] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};
    for (int i = 0; i < 6; ++i)
        bmp.SetPixel(i % 3, i / 3, colours[i]);
    return bmp;
}

} // namespace

TEST_F(PaintTest, TiledFillIsAnchoredAtTheFillRectangle)
{
    TBitmap bmp = TileFixture();
    // The painted area is the intersection 9..30 x 8..25, 21 x 17 pixels. Tiles are anchored at
    // the fill's corner (5, 5), so (9, 8) shows source pixel (4 % 3, 3 % 2) = (1, 1), which is
    // aqua.
    const TRect fill = Rect(5, 5, 30, 25), clip = Rect(9, 8, 40, 30);
    TBitmapFillCache cache;
    PaintBitmapFill(*Canvas, fill, clip, false, 100, &cache, bdTile, bmp);
    Done();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 9 && x < 30 && y >= 8 && y < 25;
            TColor expected = inside ? bmp.GetPixel((x - 5) % 3, (y - 5) % 2) : clWhite;
            ASSERT_EQ(Px(x, y), expected) << x << "," << y;
        }
    EXPECT_FALSE(cache.Empty());
    // The cached tile is at least one pixel wider and taller than the 21 x 17 painted area.
    EXPECT_GE(cache.Tile.width(), 21 + 1);
    EXPECT_GE(cache.Tile.height(), 17 + 1);
}

TEST_F(PaintTest, TileCacheIsReusedWhileLargeEnoughAndDroppedForAnotherBitmap)
{
    TBitmap bmp = TileFixture();
    TBitmapFillCache cache;
    PaintBitmapFill(*Canvas, Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), false, 100, &cache, bdTile, bmp);
    // A QImage keeps its cacheKey only while its data stays the same, so an equal key means the
    // tile was not rebuilt.
    const qint64 first = cache.Tile.cacheKey();
    PaintBitmapFill(*Canvas, Rect(0, 0, 20, 20), Rect(0, 0, 20, 20), false, 100, &cache, bdTile, bmp);
    EXPECT_EQ(cache.Tile.cacheKey(), first) << "reused";
    bmp.SetPixel(0, 0, clBlack); // the pixels change: the tile is made anew
    PaintBitmapFill(*Canvas, Rect(0, 0, 20, 20), Rect(0, 0, 20, 20), false, 100, &cache, bdTile, bmp);
    EXPECT_NE(cache.Tile.cacheKey(), first);
    Done();
    // The last fill used the changed bitmap. Tiles repeat every 3 x 2 pixels from (0, 0), so (3,
    // 2) also shows source pixel (0, 0).
    EXPECT_EQ(Px(0, 0), clBlack);
    EXPECT_EQ(Px(3, 2), clBlack);
}

TEST_F(PaintTest, StretchedAndCentredFills)
{
    TBitmap bmp(2, 2);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clLime);
    bmp.SetPixel(0, 1, clBlue);
    bmp.SetPixel(1, 1, clYellow);
    // Stretching 2 x 2 into 10 x 10 turns each source pixel into a 5 x 5 block: (4, 4) is still
    // red, and (5, 4) is lime.
    PaintBitmapFill(*Canvas, Rect(0, 0, 10, 10), Rect(0, 0, 40, 30), false, 100, nullptr, bdStretch, bmp);
    PaintBitmapFill(*Canvas, Rect(20, 0, 30, 10), Rect(0, 0, 40, 30), false, 200, nullptr, bdCenter, bmp);
    // The clip 0..5 x 12..22 cuts this stretched fill down to its left half.
    PaintBitmapFill(*Canvas, Rect(0, 12, 10, 22), Rect(0, 12, 5, 22), false, 100, nullptr, bdStretch, bmp);
    // Clip rectangles passed to PaintBitmapFill are not left on the canvas.
    EXPECT_FALSE(Canvas->HasClip()) << "the fill leaves the clip as it was";
    Done();
    EXPECT_EQ(Px(0, 0), clRed);
    EXPECT_EQ(Px(4, 4), clRed);
    EXPECT_EQ(Px(5, 4), clLime);
    EXPECT_EQ(Px(9, 9), clYellow);
    // 2 x 2 at 200 per cent is 4 x 4 in the middle of 20..30 x 0..10.
    EXPECT_EQ(Px(23, 3), clRed);
    EXPECT_EQ(Px(26, 6), clYellow);
    EXPECT_EQ(Px(22, 3), clWhite);
    EXPECT_EQ(Px(27, 6), clWhite);
    // Clipped to the clip rectangle.
    EXPECT_EQ(Px(4, 12), clRed);
    EXPECT_EQ(Px(5, 12), clWhite);
}

TEST_F(PaintTest, MaskedTileLeavesOutTheMaskColour)
{
    Reset(12, 4, clSilver);
    TBitmap bmp(2, 1);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clFuchsia);
    bmp.SetTransparentColor(clFuchsia);
    // With masking on, fuchsia pixels are skipped, so odd columns keep the silver background. The
    // second, unmasked fill over rows 2..3 paints fuchsia as it is.
    PaintBitmapFill(*Canvas, Rect(0, 0, 12, 4), Rect(0, 0, 12, 4), true, 100, nullptr, bdTile, bmp);
    PaintBitmapFill(*Canvas, Rect(0, 2, 12, 4), Rect(0, 2, 12, 4), false, 100, nullptr, bdTile, bmp);
    Done();
    EXPECT_EQ(Px(0, 0), clRed);
    EXPECT_EQ(Px(1, 0), clSilver);
    EXPECT_EQ(Px(11, 1), clSilver);
    EXPECT_EQ(Px(1, 3), clFuchsia) << "not masked: drawn whole";
}

TEST_F(PaintTest, EmptyBitmapOrAreaPaintsNothing)
{
    // An empty bitmap paints nothing. In the second call the fill 0..10 x 0..10 and the clip
    // 20..30 x 20..30 do not overlap.
    PaintBitmapFill(*Canvas, Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), false, 100, nullptr, bdTile, TBitmap());
    TBitmap bmp = TileFixture();
    PaintBitmapFill(*Canvas, Rect(0, 0, 10, 10), Rect(20, 20, 30, 30), false, 100, nullptr, bdTile, bmp);
    Done();
    EXPECT_EQ(Colours(Rect(0, 0, 40, 30)), std::set<TColor>{clWhite});
}

// ---------------------------------------------------------------- cursors and probe

TEST(EditorCursorsTest, EighteenOwnImagesWithHotSpotsInside)
{
    // The screen cursor registry is cleared first, so the 18 counted and registered here come from
    // LoadEditorCursors itself.
    TScreenCursors::Clear();
    EXPECT_EQ(LoadEditorCursors(), 18);
    const TEditorCursorInfo* table = EditorCursorTable();
    std::set<QByteArray> seen;
    for (int i = 0; i < EditorCursorCount; ++i) {
        const TEditorCursorInfo& info = table[i];
        // Table entries are numbered 1 to EditorCursorCount in order. Each number is registered as
        // a bitmap cursor with the table's hot spot.
        EXPECT_EQ(info.Number, i + 1);
        QImage image = EditorCursorImage(info.ResourceName);
        ASSERT_FALSE(image.isNull()) << info.ResourceName;
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(info.HotX, info.HotY));
        EXPECT_TRUE(TScreenCursors::Has(info.Number));
        QCursor cursor = TScreenCursors::Get(info.Number);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(info.HotX, info.HotY));
        // The raw ARGB32 bytes of each image go into a set; eighteen entries mean no two cursor
        // images are identical.
        QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
        seen.insert(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), int(rgba.sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), 18u) << "every cursor looks different";
    EXPECT_STREQ(table[0].ResourceName, "SHAPE_CUR");
    EXPECT_STREQ(table[17].ResourceName, "SHAPE_MOVE_LINE_CUR");
    EXPECT_TRUE(EditorCursorImage("NO_SUCH_CUR").isNull());
    // No number past the table is registered, and a stock cursor such as crSizeAll still maps to
    // its Qt shape.
    EXPECT_FALSE(TScreenCursors::Has(19));
    EXPECT_EQ(TScreenCursors::Get(crSizeAll).shape(), Qt::SizeAllCursor);
}

TEST(GeometricPenProbeTest, DottedWidePensAreDrawnAsSuch)
{
    EXPECT_TRUE(CheckGeometricPenStyles());
    EXPECT_TRUE(CheckGeometricPenStyles()) << "the probe runs once and keeps its answer";
}

// ---------------------------------------------------------------- alpha buffer

namespace {

// Paints a red square 10..30 x 5..25 through an alpha buffer at a transparency.
void PaintThroughBuffer(TCanvas& target, int transparency)
{
    // The buffer covers 5..35 x 0..30 of the target. BeginPaint must succeed before Canvas() is
    // drawn on.
    TAlphaBuffer buffer;
    ASSERT_TRUE(buffer.BeginPaint(&target, Rect(5, 0, 35, 30)));
    TCanvas& c = *buffer.Canvas();
    c.Pen().Style = psClear;
    c.Brush().Color = clRed;
    c.FillRect(Rect(10, 5, 30, 25)); // target coordinates
    buffer.EndPaint(transparency);
}

} // namespace

TEST_F(PaintTest, AlphaBufferBlendsWithTheTransparency)
{
    struct Case {
        int transparency;
        int red;
        int blue;
    } cases[] = {{0, 255, 0}, {50, 128, 127}, {100, 0, 255}, {-1, 0, 255}, {150, 0, 255}, {25, 191, 64}};
    for (const Case& c : cases) {
        Reset(40, 30, clBlue);
        PaintThroughBuffer(*Canvas, c.transparency);
        Done();
        TColor p = Px(20, 15);
        EXPECT_NEAR(GetRValue(p), c.red, 2) << "transparency " << c.transparency;
        EXPECT_NEAR(GetBValue(p), c.blue, 2) << "transparency " << c.transparency;
        // (7, 15) lies in the buffer but outside the red square, and (2, 15) lies outside the
        // buffer; both keep the blue.
        EXPECT_EQ(Px(7, 15), clBlue) << "unpainted buffer pixels leave the destination";
        EXPECT_EQ(Px(2, 15), clBlue);
    }
}

TEST_F(PaintTest, NestedAlphaBuffersCompose)
{
    // A child at 50 % inside a parent at 50 % over the same rectangle: 25 % of the colour.
    Reset(40, 30, clBlue);
    TAlphaBuffer parent;
    // The child is tied to the parent. Both start on the same canvas and rectangle, and the child
    // must end first.
    TAlphaBuffer child(&parent);
    ASSERT_TRUE(parent.BeginPaint(Canvas.get(), Rect(0, 0, 40, 30)));
    EXPECT_FALSE(parent.BeginPaint(Canvas.get(), Rect(0, 0, 40, 30))) << "already painting";
    ASSERT_TRUE(child.BeginPaint(Canvas.get(), Rect(0, 0, 40, 30)));
    child.Canvas()->Brush().Color = clRed;
    child.Canvas()->FillRect(Rect(10, 10, 20, 20));
    // The child goes into the parent at 50 %, and the parent goes onto the canvas at 50 %. That
    // gives red 255 x 0.5 x 0.5 ≈ 64 and blue 255 - 64 ≈ 191.
    child.EndPaint(50);
    parent.Canvas()->Brush().Color = clLime;
    // Lime painted straight into the parent is halved only once: green ≈ 128.
    parent.Canvas()->FillRect(Rect(30, 10, 35, 20));
    parent.EndPaint(50);
    Done();
    EXPECT_NEAR(GetRValue(Px(15, 15)), 64, 2);
    EXPECT_NEAR(GetBValue(Px(15, 15)), 191, 2);
    EXPECT_NEAR(GetGValue(Px(32, 15)), 128, 2) << "the parent's own painting at 50 %";
    EXPECT_EQ(Px(5, 5), clBlue);
}

TEST_F(PaintTest, AlphaBufferRefusesBadStarts)
{
    TAlphaBuffer buffer;
    // A null canvas and an empty rectangle, 5 - 5 = 0 wide, are both refused and leave the buffer
    // not painting.
    EXPECT_FALSE(buffer.BeginPaint(nullptr, Rect(0, 0, 10, 10)));
    EXPECT_FALSE(buffer.BeginPaint(Canvas.get(), Rect(5, 5, 5, 10)));
    EXPECT_FALSE(buffer.Painting());
    buffer.EndPaint(0); // not painting: nothing happens
    Done();
    EXPECT_EQ(Px(5, 5), clWhite);
}

TEST(AlphaBufferTest, StretchToCopiesNearestPixels)
{
    TAlphaBuffer source;
    TBitmap bmp(2, 2);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clLime);
    bmp.SetPixel(0, 1, clBlue);
    bmp.SetPixel(1, 1, clYellow);
    // PaintGraphic fills the buffer from the bitmap, which makes it valid with the bitmap's width.
    source.PaintGraphic(&bmp);
    ASSERT_TRUE(source.Valid());
    EXPECT_EQ(source.Width(), 2);

    TAlphaBuffer target;
    target.AllocBuffer(6, 6, 0, false);
    // A nearest-pixel stretch of 2 x 2 onto 1..5 x 1..5 gives a 2 x 2 block per source pixel.
    // Pixels are opaque ARGB, so red reads 0xFFFF0000.
    ASSERT_TRUE(source.StretchTo(target, Rect(1, 1, 5, 5), Rect(0, 0, 2, 2)));
    auto at = [&](int x, int y) { return target.Image().pixel(x, y); };
    EXPECT_EQ(at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(at(3, 1), 0xFF00FF00u);
    EXPECT_EQ(at(1, 4), 0xFF0000FFu);
    EXPECT_EQ(at(4, 4), 0xFFFFFF00u);
    // Target pixels outside the destination keep their zero value.
    EXPECT_EQ(at(0, 0), 0u) << "outside the destination";
    EXPECT_EQ(at(5, 5), 0u);
    // Part of the target outside its own size is left alone, no fault.
    EXPECT_TRUE(source.StretchTo(target, Rect(4, 4, 12, 12), Rect(0, 0, 2, 2)));
    // With 4 x 4 blocks starting at (4, 4), (5, 5) falls in the red block, and everything beyond 6
    // x 6 is dropped.
    EXPECT_EQ(at(5, 5), 0xFFFF0000u);

    EXPECT_FALSE(source.StretchTo(target, Rect(0, 0, 4, 4), Rect(0, 0, 3, 2))) << "source not inside";
    TAlphaBuffer empty;
    EXPECT_FALSE(empty.StretchTo(target, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1))) << "not valid";
    // Painting a null graphic leaves the buffer invalid again.
    source.PaintGraphic(nullptr);
    EXPECT_FALSE(source.Valid());
}

TEST(AlphaBufferTest, TransparentBitmapLeavesClearPixels)
{
    TAlphaBuffer buffer;
    TBitmap bmp(2, 1);
    bmp.SetPixel(0, 0, clRed);
    bmp.SetPixel(1, 0, clFuchsia);
    // With the bitmap marked transparent, pixels of its transparent colour get alpha 0 while the
    // red one stays opaque.
    bmp.SetTransparent(true);
    bmp.SetTransparentColor(clFuchsia);
    buffer.PaintGraphic(&bmp);
    EXPECT_EQ(qAlpha(buffer.Image().pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(buffer.Image().pixel(1, 0)), 0);
}
