/*
 * Paints a small test grid to an image and checks single pixels against theme colours: grid lines,
 * the free field below the rows, the focus mark, header sections, text ellipsis, check boxes and
 * images, owner drawing, and two saved screenshots. Each test builds a fresh grid, changes one
 * setting at a time and renders again, so each expectation reads the image made after the latest
 * change. Pixel positions come from the column and row spans written at TPaintGrid and from
 * RowTop.
 */
#include "grid_test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// 300 x 200, header 17, columns 40 (fixed, yellow), 50, 60, 70; 5 rows of 17.
// Column 1 spans x 40..90, column 2 90..150, column 3 150..220; row r spans
// y 17 + 17r .. 34 + 17r.
struct TPaintGrid : TTestGrid {
    // The first column is made fixed and yellow so the fixed part can be told apart from the
    // window-coloured cells in pixel checks.
    TPaintGrid()
    {
        Place(300, 200);
        SetColumnWidths({40, 50, 60, 70});
        Fixed().SetCount(1);
        Fixed().SetColor(clYellow);
        Rows().SetCount(5);
    }
};

// Top y of a row under the 17-pixel header. For example, row 1 starts at 34, and RowTop(6) - 1 =
// 118 is where the bottom line of a seventh row would fall, well below the five real rows, which
// end at 102.
int RowTop(int row) { return 17 + 17 * row; }

QString ScreenshotPath(const QString& name)
{
    // Screenshots go next to the test executable; mkpath succeeds when the folder already exists,
    // so repeated runs reuse it.
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// A 16x16 list image: a transparent ground with a square outlined by the pen over 2..13 and filled
// inside, so offset (7, 7) holds the fill colour the image checks probe.
QPixmap Swatch(QColor color, QColor border)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(border);
    p.setBrush(color);
    p.drawRect(2, 2, 11, 11);
    return pixmap;
}

} // namespace

TEST(GridPaint, LinesAndFreeField)
{
    TPaintGrid grid;
    QImage image = grid.Render();
    // Column 1 spans 40..90, so its vertical line falls on x 89 and x 88 is still cell ground.
    EXPECT_EQ(image.pixel(89, RowTop(0) + 5), Rgb(clSilver)) << "vertical line at the column's right - 1";
    EXPECT_EQ(image.pixel(88, RowTop(0) + 5), Rgb(clWindow));
    // RowTop(1) - 1 = 33 is the last pixel row of row 0.
    EXPECT_EQ(image.pixel(60, RowTop(1) - 1), Rgb(clSilver)) << "horizontal line at the row's bottom - 1";
    EXPECT_EQ(image.pixel(250, RowTop(1)), Rgb(clWindow)) << "right of the last column";
    EXPECT_EQ(image.pixel(20, 150), Rgb(clYellow)) << "below the rows: the fixed part";
    EXPECT_EQ(image.pixel(100, 150), Rgb(clWindow)) << "below the rows: the rest";
    // y 150 lies below the five rows, which end at 102, so the column line must not reach it.
    EXPECT_EQ(image.pixel(89, 150), Rgb(clWindow)) << "lines end at the last row";
    EXPECT_EQ(image.pixel(100, RowTop(6) - 1), Rgb(clWindow));

    // gsListViewLike is added to the two line flags; the checks below expect lines over the free
    // field as well.
    grid.SetGridStyle(gsHorzLine | gsVertLine | gsListViewLike);
    image = grid.Render();
    EXPECT_EQ(image.pixel(89, 150), Rgb(clSilver)) << "list-view lines reach the bottom";
    EXPECT_EQ(image.pixel(100, RowTop(6) - 1), Rgb(clSilver)) << "and go on below the last row";
    EXPECT_EQ(image.pixel(260, RowTop(6) - 1), Rgb(clSilver)) << "across the whole width";

    grid.SetGridColor(clWhite);
    image = grid.Render();
    // With the line colour set to white, the expected grey differs from both white and the cell
    // ground.
    EXPECT_EQ(image.pixel(89, RowTop(0) + 5), qRgb(0x7F, 0x7F, 0x7F)) << "a line colour equal to the cells is XORed";

    grid.SetGridLines(false);
    image = grid.Render();
    EXPECT_EQ(image.pixel(89, RowTop(0) + 5), Rgb(clWindow));
}

// Widening column 3 to 300 makes the columns 450 wide in a 300-wide grid, so the horizontal scroll
// bar can move.
TEST(GridPaint, DottedLinesKeepTheirPlaceWhileScrolling)
{
    TPaintGrid grid;
    grid.SetColumnWidths({40, 50, 60, 300});
    grid.SetGridStyle(gsHorzLine | gsVertLine | gsDotLines);
    const QImage before = grid.Render();
    for (int y = RowTop(0); y < RowTop(0) + 8; ++y) {
        // Each pixel differs from the next one down, so the line at x 89 alternates between silver
        // and the window colour every pixel.
        EXPECT_NE(before.pixel(89, y), before.pixel(89, y + 1)) << "dots alternate, y " << y;
        EXPECT_TRUE(before.pixel(89, y) == Rgb(clSilver) || before.pixel(89, y) == Rgb(clWindow));
    }
    // The fixed first column stays put while column 1's right line shifts left with the scroll,
    // from x 89 to 88.
    grid.HorzScrollBar().SetPosition(1);
    const QImage after = grid.Render();
    for (int y = RowTop(0); y < RowTop(0) + 8; ++y)
        EXPECT_EQ(after.pixel(88, y), before.pixel(89, y)) << "the line moved one pixel, its dots did not, y " << y;
    // A two-pixel shift puts the line at x 87; the same dot pattern there shows the phase holds
    // for an even offset as well as an odd one.
    grid.HorzScrollBar().SetPosition(2);
    const QImage even = grid.Render();
    for (int y = RowTop(0); y < RowTop(0) + 8; ++y)
        EXPECT_EQ(even.pixel(87, y), before.pixel(89, y)) << "y " << y;
}

TEST(GridPaint, FocusedCell)
{
    TPaintGrid grid;
    // The focus mark and highlight are checked only on a focused grid, so the test stops if focus
    // cannot be taken.
    ASSERT_TRUE(FocusGrid(grid));
    grid.SetCursor({2, 1}, true, true);
    QImage image = grid.Render();
    // Cell (2, 1) spans 90..150 x 34..51; its focus mark runs inside the grid lines.
    EXPECT_EQ(image.pixel(120, 42), Rgb(clHighlight));
    // The per-channel inverse of the highlight colour; for example, a channel of 0x33 becomes
    // 0xCC.
    const QRgb dot = qRgb(255 - qRed(Rgb(clHighlight)), 255 - qGreen(Rgb(clHighlight)), 255 - qBlue(Rgb(clHighlight)));
    EXPECT_EQ(image.pixel(90, 34), dot) << "focus mark corner";
    EXPECT_EQ(image.pixel(91, 34), Rgb(clHighlight)) << "dotted";
    EXPECT_EQ(image.pixel(92, 34), dot);
    EXPECT_EQ(image.pixel(148, 48), dot) << "right side, inside the lines";
    // RowTop(2) - 1 = 50 is row 1's bottom line, so the mark's lowest dots end above it.
    EXPECT_EQ(image.pixel(148, 50), Rgb(clSilver)) << "the line under the cell";
    EXPECT_EQ(image.pixel(149, 42), Rgb(clSilver)) << "the grid line stays";

    // Without the focus rectangle, the corner pixel shows plain highlight.
    grid.SetShowFocusRect(false);
    image = grid.Render();
    EXPECT_EQ(image.pixel(90, 34), Rgb(clHighlight));
    grid.SetShowFocusRect(true);

    // With row selection, column 3 (x 180) is highlighted too, but the fixed column keeps its own
    // colour.
    grid.SetRowSelect(true);
    image = grid.Render();
    EXPECT_EQ(image.pixel(180, 42), Rgb(clHighlight)) << "the whole row";
    EXPECT_EQ(image.pixel(20, 42), Rgb(clYellow)) << "but not the fixed cell";
    grid.SetRowSelect(false);

    // After focus is lost, the test expects the face colour instead of the highlight and no mark.
    grid.clearFocus();
    image = grid.Render();
    EXPECT_EQ(image.pixel(120, 42), Rgb(clBtnFace)) << "an inactive grid shows the cell in the face colour";
    EXPECT_EQ(image.pixel(90, 34), Rgb(clBtnFace)) << "and no focus mark";

    ASSERT_TRUE(FocusGrid(grid));
    // Switching AllowSelect off leaves the focused cell in the window colour.
    grid.SetAllowSelect(false);
    image = grid.Render();
    EXPECT_EQ(image.pixel(120, 42), Rgb(clWindow)) << "AllowSelect off: no focus mark";
}

TEST(GridPaint, HeaderSections)
{
    TPaintGrid grid;
    // Hiding column 2 moves column 3 left to x 90..160, so x 100 in the header lies over column
    // 3's section.
    grid.Columns()[2].SetVisible(false);
    std::vector<QString> drawn;
    // Records each painted section's column index and leaves the default flag alone, so the
    // default header drawing still runs.
    grid.OnDrawHeader = [&](TCustomGridView*, TGridHeaderSection* s, TRect, bool&) {
        drawn.push_back(QString::number(s->ColumnIndex()));
    };
    QImage image = grid.Render();
    EXPECT_EQ(drawn, (std::vector<QString>{"0", "1", "3"})) << "the section over the hidden column is not painted";
    // The header is 17 pixels tall, so y 15 and 16 are its last two pixel rows.
    EXPECT_EQ(image.pixel(100, 15), Rgb(clBtnShadow)) << "flat header: shadow over highlight at the bottom";
    EXPECT_EQ(image.pixel(100, 16), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(100, 5), Rgb(clBtnFace));
    EXPECT_EQ(image.pixel(250, 5), Rgb(clBtnFace)) << "the header right of the last section";

    // With the grid's colour, the header's bottom edge takes the line colour and its face takes
    // the window colour.
    grid.Header().SetGridColor(true);
    image = grid.Render();
    EXPECT_EQ(image.pixel(100, 16), Rgb(clSilver)) << "with the grid's colour the header takes the grid line";
    EXPECT_EQ(image.pixel(100, 5), Rgb(clWindow));

    // A sort arrow sits near the section's right edge.
    grid.Header().SetGridColor(false);
    // Only column 3 reports a sort direction, and it sits over x 90..160, which the scan below
    // covers up to 149.
    grid.OnGetSortDirection = [](TCustomGridView*, TGridHeaderSection* s, TGridSortDirection& d) {
        d = s->ColumnIndex() == 3 ? gsAscending : gsNone;
    };
    grid.Columns()[3].SetCaption("Ab");
    image = grid.Render();
    int arrowPixels = 0;
    for (int x = 90; x < 150; ++x)
        for (int y = 0; y < 15; ++y)
            arrowPixels += image.pixel(x, y) == Rgb(clBtnShadow);
    // The count 16 is 1 + 3 + 5 + 7, an arrow drawn as four rows.
    EXPECT_EQ(arrowPixels, 16) << "rows of 1, 3, 5 and 7 pixels";
}

TEST(GridPaint, EllipsisOrCut)
{
    TPaintGrid grid;
    // Twenty W characters are far wider than any column, so the text always overflows.
    grid.OnGetCellText = [](TCustomGridView*, TGridCell, QString& v) { v = "WWWWWWWWWWWWWWWWWWWW"; };
    // Counts dark pixels (gray below 128) in x 84..88 across row 0, stopping above its bottom line
    // at y 33.
    auto darkInRightIndent = [&](const QImage& image) {
        int dark = 0;
        // Column 1: 40..89 before the line; the right text indent is 6 pixels.
        for (int x = 84; x < 89; ++x)
            for (int y = RowTop(0); y < RowTop(1) - 1; ++y)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_EQ(darkInRightIndent(grid.Render()), 0) << "with an ellipsis the text ends before the indent";
    // Without the ellipsis, the overflowing text runs into the indent up to the cell's edge.
    grid.SetEndEllipsis(false);
    EXPECT_GT(darkInRightIndent(grid.Render()), 0) << "without, it is cut at the cell's edge";
}

TEST(GridPaint, CheckBoxesAndImages)
{
    TPaintGrid grid;
    TImageList images(16, 16);
    images.Add(Swatch(Qt::red, Qt::darkRed));
    grid.SetImages(&images);
    // Check boxes are turned on for the grid, then column 2 is given the check-box kind.
    grid.SetCheckBoxes(true);
    grid.Columns()[2].SetCheckKind(gcCheckBox);
    // Only row 0 is checked, so rows 0 and 1 show the two states.
    grid.OnGetCheckState = [](TCustomGridView*, TGridCell cell, TCheckBoxState& s) {
        s = cell.Row == 0 ? cbChecked : cbUnchecked;
    };
    const QImage image = grid.Render();
    // Image of column 1 at (40 + 2, top + 1); the swatch is red inside.
    EXPECT_EQ(image.pixel(40 + 2 + 7, RowTop(0) + 1 + 7), qRgb(255, 0, 0));
    // Check box of column 2 at (90, top): border and mark.
    EXPECT_EQ(image.pixel(92, RowTop(0) + 1), Rgb(clBtnShadow));
    // For a checked box the test expects text-coloured mark pixels inside it; for an unchecked
    // one, window colour.
    EXPECT_EQ(image.pixel(90 + 4, RowTop(0) + 4 + 3), Rgb(clWindowText)) << "checked";
    EXPECT_EQ(image.pixel(90 + 4, RowTop(1) + 4 + 3), Rgb(clWindow)) << "unchecked";

    // With ImageHighlight off the focused cell's check box keeps the normal ground.
    ASSERT_TRUE(FocusGrid(grid));
    grid.SetCursor({2, 1}, true, true);
    QImage focused = grid.Render();
    // y RowTop(1) + 15 is inside the focused cell at its left edge, where the check box sits; it
    // is highlighted while ImageHighlight is on.
    EXPECT_EQ(focused.pixel(90, RowTop(1) + 15), Rgb(clHighlight));
    grid.SetImageHighlight(false);
    focused = grid.Render();
    EXPECT_EQ(focused.pixel(90, RowTop(1) + 15), Rgb(clWindow));
    // The rest of the focused cell stays highlighted; only the box area changes.
    EXPECT_EQ(focused.pixel(120, RowTop(1) + 8), Rgb(clHighlight));
}

TEST(GridPaint, NoRowsPaintsOnlyTheFreeField)
{
    TPaintGrid grid;
    grid.Rows().SetCount(0);
    // With no rows, the vertical scroll bar has nothing to scroll.
    EXPECT_EQ(grid.VertScrollBar().Max(), 0);
    int cells = 0;
    // Counts OnDrawCell calls; zero means no cell was visited at all.
    grid.OnDrawCell = [&](TCustomGridView*, TGridCell, TRect&, bool&) { ++cells; };
    const QImage image = grid.Render();
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(image.pixel(100, 50), Rgb(clWindow));
    EXPECT_EQ(image.pixel(20, 50), Rgb(clYellow));
    EXPECT_EQ(image.pixel(100, 5), Rgb(clBtnFace)) << "the header is still there";
}

TEST(GridPaint, OwnerDrawing)
{
    TPaintGrid grid;
    grid.OnDrawCell = [](TCustomGridView* g, TGridCell cell, TRect& r, bool& def) {
        if (cell.Col == 2)
            r.Left += 20; // the default drawing then leaves a strip
        // Clearing def for column 3 skips its default drawing; the expected pixel is the same
        // value the OnDraw check below expects when nothing is drawn.
        def = cell.Col != 3;
    };
    QImage image = grid.Render();
    EXPECT_EQ(image.pixel(180, RowTop(0) + 5), 0xFFFF00FFu) << "column 3 left undrawn";
    bool drawn = false;
    // Clearing def in OnDraw skips all default painting, header included.
    grid.OnDraw = [&](TCustomGridView*, bool& def) {
        drawn = true;
        def = false;
    };
    image = grid.Render();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(image.pixel(100, 5), 0xFFFF00FFu) << "OnDraw took over everything";
}

TEST(GridPaint, Screenshot)
{
    TTestGrid grid;
    grid.Place(460, 230);
    TImageList images(16, 16);
    images.Add(Swatch(QColor(220, 60, 40), Qt::black));
    images.Add(Swatch(QColor(40, 120, 220), Qt::black));
    TImageList headerImages(16, 16);
    headerImages.Add(Swatch(QColor(60, 170, 60), Qt::black));

    // The six columns are added between BeginUpdate and EndUpdate.
    grid.Columns().BeginUpdate();
    // One entry per column: caption, width and alignment, used in the same order as the header
    // sections built below.
    const struct {
        const char* caption;
        int width;
        TAlignment alignment;
    } columns[] = {{"No", 34, taRightJustify}, {"Name", 120, taLeftJustify}, {"Type", 80, taLeftJustify},
        {"U, kV", 60, taRightJustify}, {"I, A", 60, taRightJustify}, {"On", 40, taCenter}};
    for (const auto& c : columns) {
        TCustomGridColumn& column = grid.Columns().Add();
        column.SetCaption(c.caption);
        column.SetWidth(c.width);
        column.SetAlignment(c.alignment);
    }
    grid.Columns()[5].SetCheckKind(gcCheckBox);
    grid.Columns().EndUpdate();
    grid.Fixed().SetCount(1);

    // A header with a null owner serves only as a container for building a two-level section tree,
    // which SetSections then gives to the grid.
    TCustomGridHeader scratch(nullptr);
    scratch.Sections().Add().SetCaption("No");
    TGridHeaderSection& element = scratch.Sections().Add();
    element.SetCaption("Element");
    element.SetAlignment(taCenter);
    element.Sections().Add().SetCaption("Name");
    element.Sections().Add().SetCaption("Type");
    TGridHeaderSection& values = scratch.Sections().Add();
    values.SetCaption("Rated values");
    values.SetAlignment(taCenter);
    values.Sections().Add().SetCaption("U, kV");
    values.Sections().Add().SetCaption("I, A");
    scratch.Sections().Add().SetCaption("On");
    grid.Header().SetSections(scratch.Sections());
    grid.Header().SetSynchronized(true);
    grid.Header().SetImages(&headerImages);
    // Only the "Name" section gets a header image; -1 means none.
    grid.OnGetHeaderImage = [](TCustomGridView*, TGridHeaderSection* s, int32_t& index) {
        index = s->Caption() == "Name" ? 0 : -1;
    };
    grid.OnGetSortDirection = [](TCustomGridView*, TGridHeaderSection* s, TGridSortDirection& d) {
        d = s->Caption() == "Type" ? gsAscending : gsNone;
    };

    grid.SetCheckBoxes(true);
    grid.SetImages(&images);
    grid.SetGridStyle(gsHorzLine | gsVertLine | gsDotLines);
    grid.Rows().SetCount(12);
    const char* names[] = {"Transformer T1", "Cable KG 3x70", "Motor M1 (conveyor)", "Breaker QF2"};
    const char* types[] = {"TSVP-630", "KGES", "VAO-72", "AV-320"};
    // The lambda captures names and types by reference; both arrays live until the end of the
    // test, after the render.
    grid.OnGetCellText = [&](TCustomGridView*, TGridCell cell, QString& v) {
        switch (cell.Col) {
        case 0: v = QString::number(cell.Row + 1); break;
        case 1: v = names[cell.Row % 4]; break;
        case 2: v = types[cell.Row % 4]; break;
        case 3: v = cell.Row % 4 == 0 ? "6.0" : "0.66"; break;
        // Row 3 shows 40 + 17 * 3 = 91.
        case 4: v = QString::number(40 + 17 * cell.Row); break;
        default: break;
        }
    };
    grid.OnGetCellImage = [](TCustomGridView*, TGridCell cell, int32_t& index) {
        // Column 1 alternates image 0 and image 1 by row parity; other columns get -1, no image.
        index = cell.Col == 1 ? cell.Row % 2 : -1;
    };
    grid.OnGetCheckState = [](TCustomGridView*, TGridCell cell, TCheckBoxState& s) {
        // Rows cycle through unchecked, checked and grayed by row modulo 3.
        s = cell.Row % 3 == 0 ? cbUnchecked : (cell.Row % 3 == 1 ? cbChecked : cbGrayed);
    };
    grid.OnGetCheckAlignment = [](TCustomGridView*, TGridCell, TAlignment& a) { a = taCenter; };

    ASSERT_TRUE(FocusGrid(grid));
    grid.SetCursor({2, 2}, true, true);
    const QImage image = grid.Render();
    const QString path = ScreenshotPath("grid_view.png");
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();

    // Two section levels of 17 pixels each give 34.
    EXPECT_EQ(grid.Header().Height(), 34);
    // Header: the parent "Element" spans Name and Type on the first level.
    const TGridHeaderSection& parent = grid.Header().Sections()[1];
    // "Element" starts after the 34-wide "No" column and spans Name 120 + Type 80 = 200 on the top
    // level.
    EXPECT_EQ(parent.BoundsRect(), Rect(34, 0, 34 + 200, 17));
    // Focused cell (2, 2): 154..234 x 68..85.
    EXPECT_EQ(image.pixel(200, 76), Rgb(clHighlight));
    // Images in column 1 and the check boxes in column 5 ("On", centred).
    EXPECT_EQ(image.pixel(34 + 2 + 7, 34 + 1 + 7), qRgb(220, 60, 40));
    EXPECT_EQ(image.pixel(34 + 2 + 7, 51 + 1 + 7), qRgb(40, 120, 220));
}

TEST(GridPaint, RaisedHeaderAndFixedPart)
{
    TTestGrid grid;
    grid.Place(260, 120);
    grid.SetColumnWidths({40, 80, 80});
    // Full synchronizing is set before the fixed part is made non-flat; the test then expects the
    // header to be non-flat as well.
    grid.Header().SetFullSynchronizing(true);
    grid.Columns()[1].SetCaption("First");
    grid.Columns()[2].SetCaption("Second");
    grid.Header().SetSynchronized(true);
    grid.Fixed().SetCount(1);
    grid.Fixed().SetFlat(false);
    grid.Rows().SetCount(4);
    grid.OnGetCellText = [](TCustomGridView*, TGridCell cell, QString& v) { v = QString::number(cell.Row + 1); };
    EXPECT_FALSE(grid.Header().Flat());
    const QImage image = grid.Render();
    EXPECT_TRUE(image.save(ScreenshotPath("grid_view_raised.png"), "PNG"));
    // Raised frames: highlight outside at the top left, dark shadow outside and
    // shadow inside at the bottom right.
    EXPECT_EQ(image.pixel(40, 5), Rgb(clBtnHighlight)) << "section's light edge";
    // Column 1 spans 40..120, so x 119 is its outer right edge and x 118 the inner one.
    EXPECT_EQ(image.pixel(119, 10), Rgb(cl3DDkShadow)) << "section's outer dark edge";
    EXPECT_EQ(image.pixel(118, 10), Rgb(clBtnShadow)) << "section's inner dark edge";
    // The 17-pixel header ends at y 16, so the first fixed cell's top edge is y 17, and x 39 is
    // the fixed column's right edge.
    EXPECT_EQ(image.pixel(5, 17), Rgb(clBtnHighlight)) << "fixed cell's light edge";
    EXPECT_EQ(image.pixel(39, 25), Rgb(cl3DDkShadow)) << "fixed cell's outer dark edge";
    EXPECT_EQ(image.pixel(250, 5), Rgb(clBtnFace)) << "the rest of the header";
}
