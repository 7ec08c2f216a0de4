/*
 * Tests the document grid in two ways: the snap arithmetic in DoSnap, driven from a table of named
 * cases, and the painting of dots, lines and the pixel grid onto a QImage through TQtCanvas. The
 * paint tests compare single pixels against the grid colours, check that a clipped paint matches a
 * full paint inside the clip, and check that the setters invalidate the host only while the grid
 * is visible. Each test gets its panel and recording host from FlexPanelTest.
 */
#include "flex_test_util.h"
#include "platform/qt_canvas.h"
#include "vector/flex_grid.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <ostream>

using namespace varnex;
using namespace varnex::test;

namespace {

// One-letter snap masks that the table ORs together into the Style of each case.
constexpr TFlexSnaps L = SnapBit(snLeft), T = SnapBit(snTop), R = SnapBit(snRight), B = SnapBit(snBottom),
                     C = SnapBit(snCenter), A = SnapBit(snAll);

struct TSnapCase {
    const char* Name;
    TRect Rect;
    TPoint Delta;
    int32_t HSize, VSize, HOffset, VOffset;
    // Zero in every plain-move case; the marker cases use 1, 5 and 8, following their names.
    int ResizeKind;
    TFlexSnaps Style;
    TPoint Expected;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const TSnapCase& c, std::ostream* os) { *os << c.Name; }

class FlexGridSnapTest : public FlexPanelTest, public ::testing::WithParamInterface<TSnapCase> {};

TEST_P(FlexGridSnapTest, DeltaLandsTheRectOnTheGrid)
{
    const TSnapCase& c = GetParam();
    TPoint delta = c.Delta;
    Panel.Grid()->DoSnap(c.Rect, delta, c.HSize, c.VSize, c.HOffset, c.VOffset, c.ResizeKind, c.Style);
    EXPECT_EQ(delta, c.Expected);
}

// With 1000-unit steps, a left edge of 1300 snaps by -300 and a right edge of 2950 by +50. In
// OffsetShiftsTheLines the vertical lines sit at 250, 1250 and so on, so 1300 moves by -50. The
// horizontal lines sit at 750 and 1750, so a top of 1300 moves by +450, being 450 from 1750
// against 550 from 750.
const TSnapCase SnapCases[] = {
    {"LeftOnly", {1300, 0, 2950, 1000}, {0, 0}, 1000, 1000, 0, 0, 0, L, {-300, 0}},
    {"RightEdgeNearerWins", {1300, 0, 2950, 1000}, {0, 0}, 1000, 1000, 0, 0, 0, L | R, {50, 0}},
    {"TieGoesToTheFirstCandidate", {1300, 0, 2700, 1000}, {0, 0}, 1000, 1000, 0, 0, 0, L | R, {-300, 0}},
    {"MoveDeltaIsCorrected", {1000, 1000, 2000, 2000}, {420, -1380}, 1000, 1000, 0, 0, 0, L | T, {0, -1000}},
    {"CentreWhenMoving", {0, 0, 1700, 2000}, {0, 0}, 1000, 1000, 0, 0, 0, C, {150, 0}},
    {"AllTriesEveryEdgeAndTheCentre", {1300, 1100, 2950, 2380}, {0, 0}, 1000, 1000, 0, 0, 0, A, {50, -100}},
    {"OffsetShiftsTheLines", {1300, 1300, 2000, 2000}, {0, 0}, 1000, 1000, 250, -250, 0, L | T, {-50, 450}},
    {"NegativeCoordinates", {-1300, -1700, 0, 0}, {0, 0}, 1000, 1000, 0, 0, 0, L | T, {300, -300}},
    {"StepBelowOneLeavesTheAxisAlone", {1300, 1300, 2000, 2000}, {7, 9}, 0, 1000, 0, 0, 0, L | T, {7, -300}},
    {"BottomRightMarkerSnapsTheCentreTwice", {0, 0, 3000, 3000}, {400, 0}, 1000, 0, 0, 0, 8, C, {1000, 0}},
    {"MarkerEdgeNotInTheStyleIsLeftAlone", {0, 0, 3000, 3000}, {420, 0}, 1000, 1000, 0, 0, 5, L | T, {420, 0}},
    {"MarkerMovesOnlyItsEdges", {100, 100, 3000, 3000}, {420, 0}, 1000, 1000, 0, 0, 5, L | T | R, {0, 0}},
    {"TopLeftMarker", {1300, 1300, 5000, 5000}, {-100, 100}, 1000, 1000, 0, 0, 1, L | T | R | B, {-300, -300}},
};

// The test name comes from the case Name, so every table row reports separately.
INSTANTIATE_TEST_SUITE_P(Table, FlexGridSnapTest, ::testing::ValuesIn(SnapCases),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Painting

class FlexGridPaintTest : public FlexPanelTest {
protected:
    TFlexGrid* Grid() { return Panel.Grid(); }

    // Starts from a white image, so any non-white pixel was drawn by PaintGrid for the given page,
    // clip and scale.
    QImage Paint(const TRect& page, const TRect& clip, int32_t scale, QSize size = {200, 150})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        TQtCanvas canvas(&image);
        Grid()->PaintGrid(canvas, page, clip, scale);
        return image;
    }
    static bool IsWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }
    // TColor keeps red in the low byte, so the bytes are swapped into Qt's RGB order before pixels
    // are compared.
    static QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
};

TEST_F(FlexGridPaintTest, DotsLinesAndThePixelGridFollowTheScale)
{
    const TRect page{10, 20, 190, 140};
    const TRect all{0, 0, 200, 150};
    Grid()->SetHSize(1000); // one document pixel: drawn every 4 pixels at 100 %
    Grid()->SetVSize(1000);
    QImage dots = Paint(page, all, 100);
    EXPECT_EQ(dots.pixel(10, 20), Rgb(0x808080));
    EXPECT_EQ(dots.pixel(14, 24), Rgb(0x808080));
    EXPECT_TRUE(IsWhite(dots, 12, 20));
    EXPECT_TRUE(IsWhite(dots, 14, 22));
    // The page starts at x 10, so column 9 must stay blank.
    EXPECT_TRUE(IsWhite(dots, 9, 20));              // nothing left of the page
    EXPECT_EQ(dots.pixel(190, 140), Rgb(0x808080)); // dots reach the page's far edges

    Grid()->SetGridStyle(gsLines);
    QImage lines = Paint(page, all, 100);
    EXPECT_EQ(lines.pixel(14, 57), Rgb(0x808080)); // vertical line
    EXPECT_EQ(lines.pixel(57, 24), Rgb(0x808080)); // horizontal line
    EXPECT_TRUE(IsWhite(lines, 15, 57));
    EXPECT_TRUE(IsWhite(lines, 190, 57)); // lines stay inside the page

    // With clNone as the colour, nothing is drawn at all, so every pixel of the image is checked.
    Grid()->SetGridColor(clNone);
    QImage none = Paint(page, all, 100);
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            ASSERT_TRUE(IsWhite(none, x, y)) << x << "," << y;

    // The pixel grid appears from 400 % on, one line per document pixel.
    Grid()->SetShowPixGrid(true);
    QImage at300 = Paint(page, all, 300);
    EXPECT_TRUE(IsWhite(at300, 10, 57));
    QImage at400 = Paint(page, all, 400);
    EXPECT_EQ(at400.pixel(10, 57), Rgb(0xC0C0C0));
    EXPECT_EQ(at400.pixel(14, 57), Rgb(0xC0C0C0));
    EXPECT_TRUE(IsWhite(at400, 12, 57 + 1));

    // The saved images are only written for inspection; the test asserts nothing about their
    // content beyond a successful save.
    const QString dir = QStringLiteral(VARNEX_TEST_OUTPUT);
    QDir().mkpath(dir);
    Grid()->SetGridColor(0x808080);
    Grid()->SetGridStyle(gsDots);
    Grid()->SetHSize(5000);
    Grid()->SetVSize(5000);
    ASSERT_TRUE(Paint(page, all, 800).save(dir + "/flex_grid_dots_pixgrid_800.png"));
    Grid()->SetGridStyle(gsLines);
    ASSERT_TRUE(Paint(page, all, 150).save(dir + "/flex_grid_lines_150.png"));
}

TEST_F(FlexGridPaintTest, ASmallClipPaintsExactlyThePixelsOfAFullPaintInsideIt)
{
    // A page scrolled so that its origin is off the image; the reference paint
    // walks every grid position of the page.
    const TRect page{-613, -411, 290, 215};
    const QSize size{300, 220};
    // The last clip is a single pixel at the top-right corner; the right and bottom coordinates of
    // each clip are not part of it.
    const TRect clips[] = {{0, 0, 300, 220}, {37, 41, 91, 77}, {150, 100, 151, 220}, {299, 0, 300, 1}};
    struct TSetting {
        TFlexGridStyle Style;
        int32_t HSize, VSize, HOffset, VOffset, Scale;
        bool PixGrid;
    } settings[] = {
        {gsDots, 1000, 1000, 0, 0, 100, false},
        {gsDots, 3779, 3779, 1234, -777, 137, false},
        {gsLines, 10000, 7000, -3000, 2500, 333, false},
        {gsLines, 2500, 2500, 0, 0, 800, true},
        {gsDots, 5000, 5000, 0, 0, 450, true},
    };
    for (const TSetting& s : settings) {
        Grid()->SetGridStyle(s.Style);
        Grid()->SetHSize(s.HSize);
        Grid()->SetVSize(s.VSize);
        Grid()->SetHOffset(s.HOffset);
        Grid()->SetVOffset(s.VOffset);
        Grid()->SetShowPixGrid(s.PixGrid);
        // A clip far larger than the image makes this the reference paint.
        const QImage full = Paint(page, {-100000, -100000, 100000, 100000}, s.Scale, size);
        for (const TRect& clip : clips) {
            const QImage part = Paint(page, clip, s.Scale, size);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    // Inside the clip a pixel must match the reference; outside it must stay
                    // white.
                    const bool inside = clip.Contains({x, y});
                    ASSERT_EQ(part.pixel(x, y), inside ? full.pixel(x, y) : qRgb(255, 255, 255))
                        << "scale " << s.Scale << " pixel " << x << "," << y;
                }
        }
    }
}

// Changing colours only invalidates the host when the change could be seen: not while the grid is
// hidden, and not for the pixel-grid colour while that grid is off.
TEST_F(FlexGridPaintTest, PaintUsesThePanelClipAndSettersRepaintOnlyAVisibleGrid)
{
    Grid()->SetHSize(1000);
    Grid()->SetVSize(1000);
    Host.Invalidated.clear();
    Grid()->SetGridColor(0x0000FF);
    EXPECT_TRUE(Host.Invalidated.empty()); // hidden grid
    Grid()->SetVisible(true);
    Host.Invalidated.clear();
    Grid()->SetGridPixColor(0x00FF00);
    EXPECT_TRUE(Host.Invalidated.empty()); // pixel grid not shown
    Grid()->SetGridColor(0x808080);
    EXPECT_FALSE(Host.Invalidated.empty());

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TQtCanvas canvas(&image);
        // The page covers the whole image, but the paint context's window limits drawing to
        // 40..60, so the origin pixel stays white.
        Grid()->Paint(canvas, {0, 0, 100, 100}, TPaintContext::Window({40, 40, 60, 60}, 100, {}));
    }
    EXPECT_TRUE(IsWhite(image, 0, 0));
    EXPECT_EQ(image.pixel(40, 40), Rgb(0x808080));
    EXPECT_EQ(Grid()->GetWidth(), Panel.DocWidth());
    EXPECT_EQ(Grid()->GetName(), "Grid");
}

} // namespace
