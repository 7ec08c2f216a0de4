/*
 * Tests the inspector grid: its defaults, column fitting that keeps both columns at least 35
 * pixels wide, dragging the splitter while the header is hidden, category rows, always-edit clicks
 * and keys, the painting of the focused row and row separators, row lookup outside the viewport
 * for drag scrolling, and a screenshot. TTestInspector draws its texts from Names and its category
 * flags from Categories through events. Place sets the row count from Names, so a test that
 * changes Names must do so before calling Place. Pixel checks compare against system colours
 * converted with Rgb, after the suite setup has called PinLook once.
 */
#include "controls/inspector.h"

#include "control_test_util.h"
#include "grid_test_util.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// An inspector with pinned fonts, a viewport of an exact size and rows of
// names and values; rows 0 and 4 are categories.
class TTestInspector : public TExInspector {
public:
    // The grid, name, value and category fonts are all pinned to one font, so row and text metrics
    // stay the same from machine to machine. Only the category font is made bold.
    TTestInspector()
    {
        const QFont font = GridTestFont();
        SetGridFont(font);
        SetNameFont(font);
        SetValueFont(font);
        QFont bold = font;
        bold.setBold(true);
        SetCategoryFont(bold);
        OnGetCellText = [this](TCustomGridView*, TGridCell cell, QString& value) {
            // Rows outside Names leave the value untouched. This keeps the handler in range when a
            // test shrinks Names.
            if (cell.Row < 0 || cell.Row >= Names.size())
                return;
            // Column 0 shows the name. Every other column shows "value <row>", which the editing
            // tests read back.
            value = cell.Col == 0 ? Names[cell.Row] : QStringLiteral("value %1").arg(cell.Row);
        };
        OnGetCategoryRow = [this](
                               TCustomGridView*, int32_t row, bool& category) { category = Categories.contains(row); };
    }
    using TCustomInspector::MouseDown;

    // Unlike TTestGrid::Place, only the vertical bar is hidden. The Defaults test shows the
    // horizontal bar is already off.
    void Place(int width, int height)
    {
        SetBorderStyle(bsNone);
        VertScrollBar().SetVisible(false);
        resize(width, height);
        show();
        // The row count is taken from Names when Place is called. Later changes to Names do not
        // change it.
        Rows().SetCount(int32_t(Names.size()));
    }

    QStringList Names{"Общие", "Наименование", "Обозначение", "Длина, м", "Расчётные величины тока короткого замыкания",
        "Ток, А", "Напряжение, В", "Мощность, кВт"};
    // Rows 0 and 4 are categories. Row 4's long name is what the test for category spanning looks
    // for in the value column.
    QList<int32_t> Categories{0, 4};
};

class Inspector : public ::testing::Test {
protected:
    // This runs once, before the first test of the Inspector suite.
    static void SetUpTestSuite() { PinLook(); }
};

} // namespace

TEST_F(Inspector, Defaults)
{
    TExInspector inspector;
    EXPECT_EQ(inspector.Color(), clBtnFace);
    EXPECT_FALSE(inspector.RowSelect());
    EXPECT_TRUE(inspector.AllowEdit());
    EXPECT_TRUE(inspector.AlwaysEdit());
    EXPECT_FALSE(inspector.AlwaysSelected());
    EXPECT_EQ(inspector.BorderStyle(), bsSingle);
    EXPECT_FALSE(inspector.ShowHeader());
    EXPECT_TRUE(inspector.ColumnsFullDrag());
    EXPECT_TRUE(inspector.DoubleBuffered());
    EXPECT_FALSE(inspector.EndEllipsis());
    EXPECT_FALSE(inspector.GridLines());
    EXPECT_FALSE(inspector.FlatBorder());
    EXPECT_EQ(inspector.CursorKeys(), TGridCursorKeys(gkArrows | gkMouse | gkMouseMove));
    EXPECT_EQ(inspector.NameFontColor(), clBtnText);
    EXPECT_EQ(inspector.ValueFontColor(), TColor(0x800000));
    EXPECT_EQ(inspector.CategoryFontColor(), TColor(0x800080));
    EXPECT_TRUE(inspector.CategoryFont().bold());
    EXPECT_EQ(inspector.NameFont(), inspector.font());

    // There are exactly two columns, name then value. Later tests index them as 0 and 1.
    ASSERT_EQ(inspector.Columns().Count(), 2);
    const TCustomGridColumn& name = inspector.Columns()[0];
    EXPECT_EQ(name.Caption(), "Property");
    EXPECT_TRUE(name.FixedSize());
    EXPECT_TRUE(name.ReadOnly());
    EXPECT_FALSE(name.TabStop());
    EXPECT_FALSE(name.WordWrap());
    EXPECT_FALSE(name.WantReturns());
    const TCustomGridColumn& value = inspector.Columns()[1];
    EXPECT_EQ(value.Caption(), "Value");
    EXPECT_TRUE(value.FixedSize());
    EXPECT_FALSE(value.ReadOnly());
    EXPECT_TRUE(value.TabStop());
    EXPECT_TRUE(inspector.Header().Synchronized());
    EXPECT_EQ(inspector.Header().Sections().Count(), 2);
    EXPECT_FALSE(inspector.Rows().AutoHeight());
    EXPECT_EQ(inspector.Rows().Height(), 16);
    EXPECT_FALSE(inspector.HorzScrollBar().Visible());
    EXPECT_EQ(inspector.GetCellTextIndent({0, 0}), (TPoint{2, 1}));
    EXPECT_EQ(inspector.GetCellTextIndent({1, 0}), (TPoint{1, 1}));
}

TEST_F(Inspector, FitColumnsKeepsBothColumnsAtLeast35Wide)
{
    struct Case {
        int client;
        int property;
        int expectProperty;
        int expectValue;
    };
    // In {60, 100}, the value column first keeps 35, leaving 60 − 35 = 25 for the name column. The
    // name column is then raised back to 35, and the value column ends at 25. The 35 minimum is
    // not met when the client is narrower than 70.
    const Case cases[] = {
        {300, 100, 100, 200}, // the value column takes the rest
        {500, 480, 465, 35},  // the value column keeps 35
        {60, 100, 35, 25},    // value 35 and property 25 first, then property back to 35
        {100, 10, 35, 65},    // a narrow property column is widened
    };
    for (const Case& c : cases) {
        TTestInspector inspector;
        inspector.Place(c.client, 120);
        ASSERT_EQ(inspector.ClientRect().Width(), c.client);
        inspector.Columns()[0].SetWidth(c.property);
        EXPECT_EQ(inspector.Columns()[0].Width(), c.expectProperty) << c.client << " " << c.property;
        EXPECT_EQ(inspector.Columns()[1].Width(), c.expectValue) << c.client << " " << c.property;
    }

    // A resize of the window fits again.
    TTestInspector inspector;
    inspector.Place(300, 120);
    inspector.Columns()[0].SetWidth(120);
    // At 200 wide, the 120-wide name column still leaves 80 for the value column.
    inspector.resize(200, 120);
    EXPECT_EQ(inspector.Columns()[0].Width(), 120);
    EXPECT_EQ(inspector.Columns()[1].Width(), 80);
    // At 140 wide, the value column would drop to 20, so the name column gives up 15 and ends at
    // 105.
    inspector.resize(140, 120);
    EXPECT_EQ(inspector.Columns()[0].Width(), 105);
    EXPECT_EQ(inspector.Columns()[1].Width(), 35);
}

TEST_F(Inspector, SplitterResizesTheNameColumnOverTheHiddenHeader)
{
    TTestInspector inspector;
    inspector.Place(300, 150);
    inspector.Columns()[0].SetWidth(100);
    QWidget* viewport = inspector.viewport();
    ASSERT_FALSE(inspector.ShowHeader());
    // With the name column 100 wide, the splitter is a 4-pixel strip from x 96 to 100 over the
    // full viewport height.
    EXPECT_EQ(inspector.GetSplitterRect(), Rect(96, 0, 100, 150));

    // x 98 lies inside the strip and shows the split cursor. x 60 lies outside it and shows the
    // arrow.
    QTest::mouseMove(viewport, QPoint(98, 40));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(viewport, QPoint(60, 40));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    // Far right: stops at client width - 35.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(98, 40));
    ASSERT_TRUE(inspector.ColResizing());
    // The press was 2 pixels left of the column edge. Moving to 150 makes the width 152, and the
    // value column takes the remaining 148 of the 300.
    QTest::mouseMove(viewport, QPoint(150, 40));
    EXPECT_EQ(inspector.Columns()[0].Width(), 152) << "a full drag follows the pointer";
    EXPECT_EQ(inspector.Columns()[1].Width(), 148);
    QTest::mouseMove(viewport, QPoint(299, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(299, 40));
    EXPECT_FALSE(inspector.ColResizing());
    // Releasing at 299 would leave the value column almost nothing, so the name column is capped
    // at 300 − 35 = 265.
    EXPECT_EQ(inspector.Columns()[0].Width(), 300 - 35);
    EXPECT_EQ(inspector.Columns()[1].Width(), 35);

    // Far left: stops at 35.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(263, 40));
    // The press at 263 lies inside the strip, which has moved to 261–265 after the last drag.
    ASSERT_TRUE(inspector.ColResizing());
    QTest::mouseMove(viewport, QPoint(0, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(0, 40));
    // Dragging to x 0 stops the name column at the 35 minimum, and the value column gets 265.
    EXPECT_EQ(inspector.Columns()[0].Width(), 35);
    EXPECT_EQ(inspector.Columns()[1].Width(), 265);

    // A press beside the strip is a cell click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_FALSE(inspector.ColResizing());
    // y 40 falls in row 2 (rows are 16 high: 32 to 47). The click lands in the name column, yet
    // the cursor goes to {1, 2} because the name column refuses the cursor.
    EXPECT_EQ(inspector.CellFocused(), GridCell(1, 2)) << "the name column takes no cursor";
}

TEST_F(Inspector, CategoryRowsSpanBothColumnsAndAreNeverEdited)
{
    TTestInspector inspector;
    inspector.Place(260, 160);
    inspector.Columns()[0].SetWidth(100);
    // On a category row the value column also returns the category's name.
    EXPECT_EQ(inspector.GetCellText({1, 4}), inspector.Names[4]);
    EXPECT_EQ(inspector.GetCellText({1, 5}), "value 5");
    // The hint for a category cell spans the whole 260-pixel width.
    const TRect hint = inspector.GetCellHintRect({1, 4});
    EXPECT_EQ(hint.Left, 0);
    EXPECT_EQ(hint.Right, 260);

    ASSERT_TRUE(FocusGrid(inspector));
    // Clicking the value cell of category row 4 moves the cursor there but opens no editor,
    // although AlwaysEdit is on.
    QTest::mouseClick(inspector.viewport(), Qt::LeftButton, {}, CellCenter(inspector, {1, 4}));
    EXPECT_EQ(inspector.CellFocused(), GridCell(1, 4));
    EXPECT_FALSE(inspector.Editing());
    EXPECT_TRUE(inspector.Edit() == nullptr || !inspector.Edit()->isVisible());
    EXPECT_FALSE(inspector.EditCanShow({1, 4}));

    const QImage image = RenderGrid(inspector);
    const TRect row4 = inspector.GetRowRect(4);
    const TRect row5 = inspector.GetRowRect(5);
    const int mid5 = (row5.Top + row5.Bottom) / 2;
    // No divider after the name column on the category row (its text runs
    // over that place); there is one on the others.
    auto dividerRun = [&](const TRect& row) {
        // On every pixel row except the last, the divider is a shadow pixel at x 98 beside a
        // highlight pixel at x 99.
        bool run = true;
        for (int y = row.Top; y < row.Bottom - 1; ++y)
            run = run && image.pixel(98, y) == Rgb(clBtnShadow) && image.pixel(99, y) == Rgb(clBtnHighlight);
        return run;
    };
    EXPECT_FALSE(dividerRun(row4));
    EXPECT_TRUE(dividerRun(row5));
    EXPECT_EQ(image.pixel(98, mid5), Rgb(clBtnShadow));
    // The long category text runs on into the value column, in the category colour.
    int purple = 0;
    // A pixel counts as category-coloured when both red and blue exceed green by more than 40.
    // More than 20 such pixels right of x 100 on row 4 show that the long name runs into the value
    // column.
    for (int x = 100; x < 260; ++x)
        for (int y = row4.Top; y < row4.Bottom - 2; ++y) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (c.red() > c.green() + 40 && c.blue() > c.green() + 40)
                ++purple;
        }
    EXPECT_GT(purple, 20);
}

TEST_F(Inspector, AlwaysEditAClickOnAValueEditsAtOnce)
{
    TTestInspector inspector;
    inspector.Place(260, 160);
    // Row 3 gets a pick list, so the editor has a button there for the check after the Down key.
    inspector.OnGetEditStyle = [](TCustomGridView*, TGridCell cell, TGridEditStyle& style) {
        if (cell.Row == 3)
            style = gePickList;
    };
    ASSERT_TRUE(FocusGrid(inspector));
    // One click on a value cell is enough to start editing while AlwaysEdit is on.
    QTest::mouseClick(inspector.viewport(), Qt::LeftButton, {}, CellCenter(inspector, {1, 2}));
    ASSERT_TRUE(inspector.Editing());
    EXPECT_EQ(inspector.EditCell(), GridCell(1, 2));
    ASSERT_NE(inspector.Edit(), nullptr);
    EXPECT_TRUE(inspector.Edit()->isVisible());
    EXPECT_EQ(inspector.Edit()->Text(), "value 2");
    const TRect edit = inspector.GetEditRect({1, 2});
    // With a row height of 16, the edit rect is 15 high. The editor widget's geometry must match
    // that rect exactly.
    EXPECT_EQ(edit.Height(), 15) << "one pixel less than the row";
    EXPECT_EQ(inspector.Edit()->geometry(), QRect(edit.Left, edit.Top, edit.Width(), edit.Height()));

    // The key moves the editor along; its button is square.
    QTest::keyClick(inspector.Edit(), Qt::Key_Down);
    // The Down key sent to the editor moves the cursor and the editor one row, from row 2 to row
    // 3.
    EXPECT_EQ(inspector.EditCell(), GridCell(1, 3));
    ASSERT_TRUE(inspector.Edit()->ButtonVisible());
    // The pick-list button's width equals the editor's height.
    EXPECT_EQ(inspector.Edit()->ButtonRect().Width(), inspector.Edit()->height());
    // Down again passes over the category row's editor: the cursor stops there without one.
    QTest::keyClick(inspector.Edit(), Qt::Key_Down);
    // Row 4 is a category, so the cursor stops there and editing ends.
    EXPECT_EQ(inspector.CellFocused(), GridCell(1, 4));
    EXPECT_FALSE(inspector.Editing());
}

TEST_F(Inspector, FocusedRowIsFramedBySunkenEdgesOthersByDots)
{
    TTestInspector inspector;
    inspector.Place(260, 160);
    inspector.Columns()[0].SetWidth(100);
    inspector.SetCursor({1, 3}, true, true);
    const QImage image = RenderGrid(inspector);
    const TRect above = inspector.GetRowRect(2);
    const TRect focus = inspector.GetRowRect(3);
    // x 50 lies in the 100-wide name column. The edge pixels at x 150 check the value column too.
    const int x = 50;
    // Just above the focused row, a shadow line and a dark shadow line form its sunken top. The
    // focused row's own bottom line is highlight.
    EXPECT_EQ(image.pixel(x, above.Bottom - 2), Rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(x, above.Bottom - 1), Rgb(cl3DDkShadow));
    EXPECT_EQ(image.pixel(x, focus.Bottom - 1), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(150, focus.Bottom - 1), Rgb(clBtnHighlight)) << "across the value column too";

    // Dotted separator under another row: face and face XOR $404040 in turn.
    const QRgb face = Rgb(clBtnFace);
    // The dot colour is the button face with 0x40 XORed into each channel.
    const QRgb dot = qRgb(qRed(face) ^ 0x40, qGreen(face) ^ 0x40, qBlue(face) ^ 0x40);
    const int y = inspector.GetRowRect(5).Bottom - 1;
    // The dots alternate with the parity of px + y, so two neighbouring pixels never share the dot
    // colour.
    for (int px = 40; px < 44; ++px)
        EXPECT_EQ(image.pixel(px, y), ((px + y) % 2 != 0) ? dot : face) << px;
    // The focused row itself has no dots (its edge), and the middle of a row is plain.
    EXPECT_EQ(image.pixel(41, (focus.Top + focus.Bottom) / 2), face);
}

TEST_F(Inspector, RowsBeyondTheVisibleOnesForDragScrolling)
{
    TTestInspector inspector;
    // Names is replaced before Place so that there are 20 plain rows and no categories.
    inspector.Names.clear();
    for (int i = 0; i < 20; ++i)
        inspector.Names << QStringLiteral("p%1").arg(i);
    inspector.Categories.clear();
    // A height of 4 × 16 shows exactly four rows, rows 5 to 8 after scrolling to 5.
    inspector.Place(200, 16 * 4);
    inspector.VertScrollBar().SetPosition(5);
    ASSERT_EQ(inspector.VisOrigin().Row, 5);
    ASSERT_EQ(inspector.VisSize().Row, 4);
    // A y above the viewport gives the row just before the origin, 4. A y far below gives the row
    // just after the last visible one, 5 + 4 = 9. y 20 falls in the second visible row, 6.
    EXPECT_EQ(inspector.GetRowAt(10, -3), 4);
    EXPECT_EQ(inspector.GetRowAt(10, 1000), 9);
    EXPECT_EQ(inspector.GetRowAt(10, 20), 6);
    // x values left or right of all columns clamp to the first or last column.
    EXPECT_EQ(inspector.GetColumnAt(-5, 10), 0);
    EXPECT_EQ(inspector.GetColumnAt(500, 10), 1);

    // A drag below the window moves the cursor one row on per move.
    FocusGrid(inspector);
    ASSERT_TRUE(inspector.IsActiveControl()) << "the grid or its editor";
    // Row 8 is the last visible row. Its centre lies inside the 64-pixel viewport.
    QTest::mousePress(inspector.viewport(), Qt::LeftButton, {}, CellCenter(inspector, {1, 8}));
    EXPECT_EQ(inspector.CellFocused(), GridCell(1, 8));
    // y 80 is below the viewport. Each move there steps the cursor one row on, to 9 and then to
    // 10, however far below it is.
    QTest::mouseMove(inspector.viewport(), QPoint(150, 80));
    EXPECT_EQ(inspector.CellFocused(), GridCell(1, 9));
    QTest::mouseMove(inspector.viewport(), QPoint(150, 81));
    EXPECT_EQ(inspector.CellFocused(), GridCell(1, 10));
    QTest::mouseRelease(inspector.viewport(), Qt::LeftButton, {}, QPoint(150, 81));
}

TEST_F(Inspector, ScreenshotWithCategoryRows)
{
    TTestInspector inspector;
    // The single border stays on, unlike in Place, so the picture shows the whole framed control.
    inspector.SetBorderStyle(bsSingle);
    inspector.resize(280, 170);
    inspector.show();
    inspector.Rows().SetCount(int32_t(inspector.Names.size()));
    inspector.Columns()[0].SetWidth(130);
    inspector.OnGetEditStyle = [](TCustomGridView*, TGridCell cell, TGridEditStyle& style) {
        if (cell.Row == 2)
            style = gePickList;
    };
    ASSERT_TRUE(FocusGrid(inspector));
    // With AlwaysEdit, moving the cursor to {1, 2} opens the pick-list editor, so the screenshot
    // includes it.
    inspector.SetCursor({1, 2}, true, true);
    ASSERT_TRUE(inspector.Editing());
    // grab captures the widget with its border and child editor, not just the viewport as
    // RenderGrid does.
    const QImage image = inspector.grab().toImage();
    EXPECT_TRUE(image.save(ScreenshotPath("inspector_categories"), "PNG"));
    EXPECT_TRUE(image.scaled(image.size() * 3).save(ScreenshotPath("inspector_categories_x3"), "PNG"));
}
