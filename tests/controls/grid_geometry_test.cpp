/*
 * Checks the grid's geometry queries against one fixed layout: the header, grid and fixed areas,
 * column and row extents under scrolling, hit tests, the check, image, edit and focus rectangles
 * in a cell, the visible area, scroll ranges, scrolling a cell into view, and text bounds. Each
 * test builds a TGeometryGrid, sets scroll positions through HorzScrollBar and VertScrollBar, and
 * compares the results with Rect values worked out from the column widths and the 17 pixel rows
 * and header. As the cases show, the horizontal position counts pixels and the vertical one counts
 * rows.
 */
#include "grid_test_util.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// 200 x 200 viewport, header 17, columns 40 (fixed), 50, 60, 70, 80, 20 rows of 17.
struct TGeometryGrid : TTestGrid {
    // The column widths add up to 300. With column 0 fixed, the scrolling part is 260 wide, and
    // the visible area right of the fixed part is 160 wide.
    TGeometryGrid()
    {
        Place(200, 200);
        SetColumnWidths({40, 50, 60, 70, 80});
        Fixed().SetCount(1);
        Rows().SetCount(20);
    }
};

} // namespace

TEST(GridGeometry, AreaRectangles)
{
    TGeometryGrid grid;
    EXPECT_EQ(grid.ClientRect(), Rect(0, 0, 200, 200));
    // The header takes the top 17 pixels, and both the grid and the fixed areas start below it.
    EXPECT_EQ(grid.GetHeaderRect(), Rect(0, 0, 200, 17));
    EXPECT_EQ(grid.GetGridRect(), Rect(0, 17, 200, 200));
    EXPECT_EQ(grid.GetFixedRect(), Rect(0, 17, 40, 200));
    // Once the header is hidden, its rectangle has zero height and the grid area starts at the
    // client top.
    grid.SetShowHeader(false);
    EXPECT_EQ(grid.GetHeaderRect(), Rect(0, 0, 200, 0));
    EXPECT_EQ(grid.GetGridRect(), Rect(0, 0, 200, 200));
}

TEST(GridGeometry, ColumnAndRowExtents)
{
    TGeometryGrid grid;
    // A horizontal position of 30 moves every scrolling column 30 pixels left. A vertical position
    // of 3 puts row 3 directly under the header.
    grid.HorzScrollBar().SetPosition(30);
    grid.VertScrollBar().SetPosition(3);
    struct Case {
        int column;
        int left, right;
    } columns[] = {
        {0, 0, 40},                              // fixed: never shifted
        {1, 10, 60},                             // 40 - 30
        {2, 60, 120}, {4, 190, 270}, {-1, 0, 0}, // before the first column: its left
        {5, 270, 270},                           // beyond the last: its right
    };
    // Indices outside 0..4 give an empty span at the nearest edge instead of failing.
    for (const Case& c : columns) {
        const TRect r = grid.GetColumnLeftRight(c.column);
        EXPECT_EQ(r.Left, c.left) << "column " << c.column;
        EXPECT_EQ(r.Right, c.right) << "column " << c.column;
    }
    // Row 5 is the third row below the offset, so its top is 17 + 2 * 17 = 51. Column 2 spans
    // 60..120 after the 30 pixel shift.
    EXPECT_EQ(grid.GetCellRect({2, 5}), Rect(60, 17 + 2 * 17, 120, 17 + 3 * 17)) << "row 5 under offset 3 rows";
    // A row rectangle starts at the client left rather than at the scrolled origin. It ends at the
    // last column's scrolled right edge, 300 - 30 = 270. Row 3 is the first visible row, so it
    // spans 17..34.
    EXPECT_EQ(grid.GetRowRect(3), Rect(0, 17, 270, 34)) << "from the client left when scrolled";
    grid.HorzScrollBar().SetPosition(0);
    EXPECT_EQ(grid.GetRowRect(3).Left, 0);

    // With no columns at all, any column index gives the empty span 0..0.
    TTestGrid empty;
    empty.Place(100, 100);
    EXPECT_EQ(empty.GetColumnLeftRight(3).Left, 0);
    EXPECT_EQ(empty.GetColumnLeftRight(3).Right, 0);
}

TEST(GridGeometry, HitTests)
{
    TGeometryGrid grid;
    grid.HorzScrollBar().SetPosition(30);
    grid.VertScrollBar().SetPosition(3);
    struct Case {
        int x, y;
        TGridCell cell;
    } cases[] = {
        {5, 5, {}}, // the header is no row, even with rows scrolled above
        {5, 16, {}},
        {5, 17, {0, 3}},  // first visible row
        {20, 20, {0, 3}}, // the fixed column lies over the shifted column 1
        {45, 20, {1, 3}},
        {59, 20, {1, 3}},
        {60, 20, {2, 3}},
        {269, 199, {4, 13}},
        {270, 20, {}}, // right of the last column
        {-1, 20, {}},
    };
    // Each point is tested with the same scroll state, 30 pixels and 3 rows.
    for (const Case& c : cases)
        EXPECT_EQ(grid.GetCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    // With column 2 at zero width, column 3 starts at 40 + 50 - 30 = 60, so x 60 hits column 3.
    grid.Columns()[2].SetWidth(0);
    EXPECT_EQ(grid.GetColumnAt(60, 20), 3) << "a zero-width column is never hit";
    // When rows have zero height, no y hits a row and GetRowAt returns -1.
    grid.Rows().SetHeight(0);
    EXPECT_EQ(grid.GetRowAt(5, 50), -1);
    grid.Rows().SetHeight(17);
    // Position 10 is the largest allowed, 19 - 9. The tenth row slot, at 17 + 9 * 17, then holds
    // row 19, and the slot below it holds no row.
    grid.VertScrollBar().SetPosition(10);
    EXPECT_EQ(grid.GetRowAt(5, 17 + 9 * 17), 19);
    EXPECT_EQ(grid.GetRowAt(5, 17 + 10 * 17), -1) << "below the last row";
}

TEST(GridGeometry, EditFocusCheckAndImageRectangles)
{
    TGeometryGrid grid;
    TImageList images(12, 10);
    grid.SetImages(&images);
    grid.SetCheckBoxes(true);
    grid.Columns()[1].SetCheckKind(gcCheckBox);
    const TGridCell cell{1, 2};
    // Nothing is scrolled here. Column 1 spans 40..90, and row 2 spans 17 + 2 * 17 = 51 down to
    // 68.
    const TRect cellRect = grid.GetCellRect(cell);
    EXPECT_EQ(cellRect, Rect(40, 51, 90, 68));
    // The check box takes a 16 x 16 square at the cell's top left.
    EXPECT_EQ(grid.GetCheckRect(cell), Rect(40, 51, 56, 67));
    // The 12 x 10 image starts 2 pixels right of the check box, at 58. It is one pixel below the
    // cell top.
    EXPECT_EQ(grid.GetCellImageRect(cell), Rect(40 + 16 + 2, 52, 40 + 16 + 2 + 12, 62));
    // Past the check box and the image, less the grid lines.
    EXPECT_EQ(grid.GetEditRect(cell), Rect(40 + 16 + 2 + 12, 51, 89, 67));
    grid.SetGridLines(false);
    // Without grid lines, the edit rectangle keeps its left edge and reaches the full cell's right
    // and bottom.
    EXPECT_EQ(grid.GetEditRect(cell), Rect(40 + 16 + 2 + 12, 51, 90, 68));
    grid.SetGridLines(true);
    EXPECT_EQ(grid.GetEditRect({2, 2}), Rect(90, 51, 149, 67)) << "no check, no image";
    // At 20 pixels wide, the check box keeps its size. The edit rectangle's left edge (70) would
    // pass the cell's right edge (60), so it collapses to zero width.
    grid.Columns()[1].SetWidth(20);
    EXPECT_EQ(grid.GetCheckRect(cell), Rect(40, 51, 56, 67));
    EXPECT_EQ(grid.GetEditRect(cell).Left, grid.GetEditRect(cell).Right) << "the left never passes the right";
    grid.Columns()[1].SetWidth(50);

    // With image highlight on, the focus rectangle covers the whole cell, including the check box
    // and the image.
    grid.SetCursor(cell, true, false);
    EXPECT_EQ(grid.GetFocusRect(), cellRect);
    grid.SetImageHighlight(false);
    EXPECT_EQ(grid.GetFocusRect(), Rect(40 + 16 + 2 + 12, 51, 90, 68));
    grid.SetRowSelect(true);
    // With row select, the focus rectangle spans from the start of column 1's text to the total
    // column width, 300.
    EXPECT_EQ(grid.GetFocusRect(), Rect(40 + 16 + 2 + 12, 51, 300, 68)) << "the row from its first scrolling cell";
    grid.SetImageHighlight(true);
    EXPECT_EQ(grid.GetFocusRect(), Rect(40, 51, 300, 68));
}

TEST(GridGeometry, VisibleAreaAndScrollRanges)
{
    // The grid area is 200 - 17 = 183 pixels high. VisSize counts the partly shown eleventh row,
    // and it counts column 3, which ends at 220, past the 200 pixel client.
    TGeometryGrid grid;
    // 183 pixels of grid: 10 rows and a part of one.
    EXPECT_EQ(grid.VisOrigin(), (TGridCell{1, 0}));
    EXPECT_EQ(grid.VisSize(), (TGridCell{3, 11}));
    EXPECT_EQ(grid.VertScrollBar().Max(), 19);
    // 183 / 17 = 10 whole rows, so the page step is 9.
    EXPECT_EQ(grid.VertScrollBar().PageStep(), 183 / 17 - 1);
    EXPECT_EQ(grid.VertScrollBar().LineSize(), 17);
    EXPECT_EQ(grid.HorzScrollBar().Max(), 300 - 40) << "total width less the fixed part";
    EXPECT_EQ(grid.HorzScrollBar().PageStep(), 200 - 40);
    EXPECT_EQ(grid.HorzScrollBar().LineStep(), 8);

    // Wider columns make the horizontal range 660 - 40 = 620 pixels.
    grid.SetColumnWidths({40, 150, 160, 170, 180});
    // At position 160, column 2 lies at 30..190 and column 3 starts at 190. That makes column 2
    // the first visible column, with two columns in view.
    grid.HorzScrollBar().SetPosition(160);
    EXPECT_EQ(grid.VisOrigin().Col, 2) << "column 1 ends at the fixed part's right";
    EXPECT_EQ(grid.VisSize().Col, 2);
    grid.VertScrollBar().SetPosition(15);
    // 19 - 9 = 10. Rows 10..19 then fill 170 of the 183 pixels, and no part of a further row
    // shows.
    EXPECT_EQ(grid.VisOrigin().Row, 10) << "clamped to Max - PageStep";
    EXPECT_EQ(grid.VisSize().Row, 10);

    // An empty grid gives a 0..0 range in both directions and nothing visible.
    grid.Rows().SetCount(0);
    EXPECT_EQ(grid.VertScrollBar().Min(), 0);
    EXPECT_EQ(grid.VertScrollBar().Max(), 0);
    EXPECT_EQ(grid.VisSize().Row, 0);
    grid.SetColumnWidths({});
    EXPECT_EQ(grid.HorzScrollBar().Max(), 0);
    EXPECT_EQ(grid.VisSize().Col, 0);
}

TEST(GridGeometry, MakeCellVisible)
{
    TGeometryGrid grid;
    // The scrolling columns sit at 0..100, 100..200, 200..300 and 300..600 in scroll coordinates,
    // and the visible space is 160 pixels wide.
    grid.SetColumnWidths({40, 100, 100, 100, 300});
    struct Case {
        const char* name;
        int hStart, vStart;
        TGridCell cell;
        bool partial;
        int hExpected, vExpected;
    } cases[] = {
        {"already visible", 0, 0, {1, 1}, false, 0, 0},
        {"right edge brought in", 0, 0, {2, 0}, false, 40, 0},
        {"left edge brought in", 150, 0, {1, 0}, false, 0, 0},
        {"wider than the space: left wins", 0, 0, {4, 0}, false, 300, 0},
        {"partly visible is enough", 0, 0, {2, 0}, true, 0, 0},
        {"row below: whole row shown", 0, 0, {1, 12}, false, 0, 3},
        {"row above", 0, 8, {1, 2}, false, 0, 2},
        {"fixed column: no horizontal move", 150, 0, {0, 0}, false, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.HorzScrollBar().SetPosition(c.hStart);
        grid.VertScrollBar().SetPosition(c.vStart);
        // The start positions are set before each case, so every case starts from its own scroll
        // state.
        grid.MakeCellVisible(c.cell, c.partial);
        EXPECT_EQ(grid.HorzScrollBar().Position(), c.hExpected);
        EXPECT_EQ(grid.VertScrollBar().Position(), c.vExpected);
        // Partial cases and column 4, which is wider than the space, are not expected to be wholly
        // visible afterwards.
        if (!c.partial && c.cell.Col != 4) {
            EXPECT_TRUE(grid.IsCellVisible(c.cell, false));
        }
    }
}

TEST(GridGeometry, TextRectangles)
{
    TGeometryGrid grid;
    const QFont font = GridTestFont();
    const QFontMetrics metrics(font);
    const QString text = "Some longer text";
    const int width = metrics.horizontalAdvance(text);

    grid.SetEndEllipsis(false);
    TRect r = grid.GetTextRect(font, Rect(10, 10, 20, 15), text, false, false, taLeftJustify, 2, 6);
    // With the end ellipsis off, a rectangle that is too small grows to fit the text: the width
    // becomes the text advance plus 12, and the height one line of the font.
    EXPECT_EQ(r, Rect(10, 10, 10 + width + 12, 10 + metrics.height())) << "text width plus both indents";
    r = grid.GetTextRect(font, Rect(10, 10, 500, 50), text, false, false, taLeftJustify, 2, 6);
    EXPECT_EQ(r, Rect(10, 10, 500, 50)) << "never smaller than the rectangle given";
    // Right-justified text keeps the right edge at 110 and grows leftwards.
    r = grid.GetTextRect(font, Rect(100, 10, 110, 15), text, false, false, taRightJustify, 2, 6);
    EXPECT_EQ(r.Right, 110);
    EXPECT_EQ(r.Width(), width + 12);
    r = grid.GetTextRect(font, Rect(100, 10, 110, 15), text, false, false, taCenter, 2, 6);
    // Centred text keeps the middle of the rectangle at x 105.
    EXPECT_EQ(r.Left + r.Width() / 2, 105);

    grid.SetEndEllipsis(true);
    const TRect single = grid.GetTextRect(font, Rect(0, 0, 60, 0), text, false, false, taLeftJustify, 2, 6);
    // With the ellipsis on, the given width of 60 is kept. Word wrap then adds lines instead of
    // widening the rectangle.
    const TRect wrapped = grid.GetTextRect(font, Rect(0, 0, 60, 0), text, true, false, taLeftJustify, 2, 6);
    EXPECT_EQ(single.Height(), metrics.height());
    EXPECT_GT(wrapped.Height(), metrics.height()) << "word wrap makes it higher";
    EXPECT_EQ(wrapped.Width(), 60);

    // The bounds of a cell's text start at (0, 0).
    grid.OnGetCellText = [&](TCustomGridView*, TGridCell, QString& v) { v = text; };
    // The cell bounds are measured with the same extra 12 pixels, but placed at the origin instead
    // of at the cell.
    const TRect bounds = grid.GetCellTextBounds({2, 2});
    EXPECT_EQ(bounds.Left, 0);
    EXPECT_EQ(bounds.Top, 0);
    EXPECT_EQ(bounds.Width(), width + 12);
}
