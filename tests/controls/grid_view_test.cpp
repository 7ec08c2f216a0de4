/*
 * Tests the grid view: its published defaults, how setting one property adjusts others, the
 * owner-data getters and how events override them, read-only and cursor rules, cell colours, text
 * search, cursor moves, the editor's store and cancel cycle, when the editor may show, and
 * dropping a deleted image list. Most tests use TFilledGrid, whose texts "r<row>c<col>" let an
 * expectation name the cell a text came from. Cell literals are written {Col, Row}, as "r3c2" for
 * {2, 3} shows. Table-driven tests build a new grid for each case, so no case sees another's
 * settings. Tests whose result depends on activity call FocusGrid first and assert that it worked.
 */
#include "controls/grid_edit.h"
#include "grid_test_util.h"

#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A shown grid of 5 columns (the first fixed) and 20 rows whose texts name the cell.
struct TFilledGrid : TTestGrid {
    // Place comes first, so the columns are laid out in the 400x200 viewport. The widths add up to
    // 300, so all five columns fit with no horizontal scrolling.
    TFilledGrid()
    {
        Place(400, 200);
        SetColumnWidths({40, 50, 60, 70, 80});
        // Column 0 becomes fixed. The cursor then only lands on columns 1 to 4, which the clamping
        // in CursorEvents relies on.
        Fixed().SetCount(1);
        Rows().SetCount(20);
        OnGetCellText = [](TCustomGridView*, TGridCell cell, QString& value) {
            // The row comes first in the text: cell {2, 3} reads "r3c2".
            value = QString("r%1c%2").arg(cell.Row).arg(cell.Col);
        };
    }
};

} // namespace

// Only a default-constructed grid is checked here: no columns, no rows and no window shown.
TEST(GridView, PublishedDefaults)
{
    TGridView grid;
    EXPECT_FALSE(grid.AllowEdit());
    EXPECT_TRUE(grid.AllowSelect());
    EXPECT_FALSE(grid.AlwaysEdit());
    EXPECT_FALSE(grid.AlwaysSelected());
    EXPECT_EQ(grid.BorderStyle(), bsSingle);
    EXPECT_TRUE(grid.CancelOnExit());
    EXPECT_FALSE(grid.CheckBoxes());
    EXPECT_EQ(grid.CheckStyle(), csWin95);
    EXPECT_EQ(grid.Color(), clWindow);
    EXPECT_TRUE(grid.ColumnClick());
    EXPECT_FALSE(grid.ColumnsFullDrag());
    EXPECT_EQ(grid.CursorKeys(), TGridCursorKeys(gkArrows | gkMouse));
    EXPECT_FALSE(grid.DefaultEditMenu());
    EXPECT_TRUE(grid.EndEllipsis());
    EXPECT_FALSE(grid.FlatBorder());
    EXPECT_FALSE(grid.FocusOnScroll());
    EXPECT_EQ(grid.GridColor(), clSilver);
    EXPECT_TRUE(grid.GridLines());
    EXPECT_EQ(grid.GridStyle(), TGridStyles(gsHorzLine | gsVertLine));
    EXPECT_FALSE(grid.HideSelection());
    EXPECT_EQ(grid.ImageIndexDef(), 0);
    EXPECT_TRUE(grid.ImageHighlight()) << "the published default";
    EXPECT_EQ(grid.Images(), nullptr);
    EXPECT_FALSE(grid.ReadOnly());
    EXPECT_TRUE(grid.RightClickSelect());
    EXPECT_FALSE(grid.RowSelect());
    EXPECT_TRUE(grid.ShowFocusRect());
    EXPECT_TRUE(grid.ShowHeader());
    EXPECT_EQ(grid.size(), QSize(185, 105));
    EXPECT_EQ(grid.CellFocused(), TGridCell{});
    EXPECT_EQ(grid.Header().SectionHeight(), 17);
    EXPECT_TRUE(grid.Header().Flat());
    EXPECT_TRUE(grid.Header().AutoSynchronize());
    EXPECT_EQ(grid.Header().Color(), clBtnFace);
    EXPECT_EQ(grid.Rows().Height(), 17);
    EXPECT_EQ(grid.Rows().Count(), 0);
    EXPECT_EQ(grid.Fixed().Color(), clBtnFace);
    EXPECT_EQ(grid.HorzScrollBar().PageStep(), 100);
    EXPECT_EQ(grid.VertScrollBar().LineStep(), 8);
    EXPECT_TRUE(grid.VertScrollBar().Tracking());
}

// Each case is one act followed by one check. A new grid per case keeps each rule apart from the
// others.
TEST(GridView, PropertyInterplay)
{
    struct Case {
        const char* name;
        std::function<void(TGridView&)> act;
        std::function<void(TGridView&)> check;
    } cases[] = {
        {"AlwaysEdit on sets AllowEdit", [](TGridView& g) { g.SetAlwaysEdit(true); },
            [](TGridView& g) { EXPECT_TRUE(g.AllowEdit()); }},
        {"AllowEdit off clears AlwaysEdit",
            [](TGridView& g) {
                g.SetAlwaysEdit(true);
                g.SetAllowEdit(false);
            },
            [](TGridView& g) { EXPECT_FALSE(g.AlwaysEdit()); }},
        {"AllowEdit on clears RowSelect",
            [](TGridView& g) {
                g.SetRowSelect(true);
                g.SetAllowEdit(true);
            },
            [](TGridView& g) { EXPECT_FALSE(g.RowSelect()); }},
        {"RowSelect on clears AllowEdit",
            [](TGridView& g) {
                g.SetAllowEdit(true);
                g.SetRowSelect(true);
            },
            [](TGridView& g) {
                EXPECT_FALSE(g.AllowEdit());
                EXPECT_TRUE(g.AllowSelect());
            }},
        {"AllowSelect off sets RowSelect", [](TGridView& g) { g.SetAllowSelect(false); },
            [](TGridView& g) { EXPECT_TRUE(g.RowSelect()); }},
        {"RowSelect off gives AllowSelect back",
            [](TGridView& g) {
                g.SetAllowSelect(false);
                g.SetRowSelect(false);
            },
            [](TGridView& g) { EXPECT_TRUE(g.AllowSelect()); }},
        {"mouse move implies mouse", [](TGridView& g) { g.SetCursorKeys(gkMouseMove); },
            [](TGridView& g) { EXPECT_EQ(g.CursorKeys(), TGridCursorKeys(gkMouse | gkMouseMove)); }},
        {"no mouse, no mouse move",
            [](TGridView& g) {
                // The second call keeps gkMouseMove but drops gkMouse. The expected result loses
                // gkMouseMove too, because mouse move cannot stand without mouse.
                g.SetCursorKeys(gkMouse | gkMouseMove | gkTabs);
                g.SetCursorKeys(gkMouseMove | gkTabs);
            },
            [](TGridView& g) { EXPECT_EQ(g.CursorKeys(), TGridCursorKeys(gkTabs)); }},
        {"cell tips show hints", [](TGridView& g) { g.SetShowCellTips(true); },
            [](TGridView& g) { EXPECT_TRUE(g.ShowHint()); }},
        {"no hints, no cell tips",
            [](TGridView& g) {
                // Hints are turned off and then on again. Cell tips stay off, so turning hints
                // back on does not restore them.
                g.SetShowCellTips(true);
                g.SetShowHint(false);
                g.SetShowHint(true);
            },
            [](TGridView& g) { EXPECT_FALSE(g.ShowCellTips()); }},
        {"AlwaysSelected selects", [](TGridView& g) { g.SetAlwaysSelected(true); },
            [](TGridView& g) { EXPECT_TRUE(g.CellSelected()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridView grid;
        c.act(grid);
        c.check(grid);
    }
}

// Two grids are used: a bare one with no text handler, and a filled one whose getters are checked
// first at their defaults and then with events set.
TEST(GridView, OwnerDataDefaults)
{
    TFilledGrid grid;
    TTestGrid bare;
    bare.SetColumnWidths({50});
    bare.Rows().SetCount(1);
    EXPECT_EQ(bare.GetCellText({0, 0}), "") << "no handler, no text";
    EXPECT_EQ(bare.GetEditText({0, 0}), "");

    EXPECT_EQ(grid.GetEditText({2, 3}), "r3c2") << "the edit text is the cell text";
    // The handler appends to the value it receives. The result "r3c2!" shows that the event starts
    // from the cell text, not from an empty string.
    grid.OnGetEditText = [](TCustomGridView*, TGridCell, QString& v) { v += "!"; };
    EXPECT_EQ(grid.GetEditText({2, 3}), "r3c2!");

    // A pick list alone gives no edit list. The column must also have the gePickList edit style,
    // set two lines below.
    grid.Columns()[2].SetPickList({"x", "y"});
    EXPECT_TRUE(grid.GetEditList({2, 0}).isEmpty()) << "only a pick-list column has a list";
    grid.Columns()[2].SetEditStyle(gePickList);
    EXPECT_EQ(grid.GetEditList({2, 0}), QStringList({"x", "y"}));
    grid.Columns()[2].SetEditMask("00");
    EXPECT_EQ(grid.GetEditMask({2, 0}), "00");
    EXPECT_EQ(grid.GetEditStyle({2, 0}), gePickList);

    grid.Columns()[3].SetCheckKind(gcCheckBox);
    // A column's check kind only counts once the grid's CheckBoxes is on.
    EXPECT_EQ(grid.GetCheckKind({3, 0}), gcNone) << "no check boxes without CheckBoxes";
    grid.SetCheckBoxes(true);
    EXPECT_EQ(grid.GetCheckKind({3, 0}), gcCheckBox);
    EXPECT_EQ(grid.GetCheckKind({9, 0}), gcNone) << "no column";
    EXPECT_EQ(grid.GetCheckState({3, 0}), cbUnchecked);

    TImageList images(16, 16);
    // No image list is set yet, so every cell reports -1 whatever ImageIndexDef is.
    EXPECT_EQ(grid.GetCellImage({1, 0}), -1) << "no images";
    grid.SetImages(&images);
    grid.SetImageIndexDef(4);
    // The default image goes only to the first scrolling column. Column 0 is fixed and column 2
    // comes later, so both get -1.
    EXPECT_EQ(grid.GetCellImage({1, 0}), 4) << "the first scrolling column";
    EXPECT_EQ(grid.GetCellImage({0, 0}), -1);
    EXPECT_EQ(grid.GetCellImage({2, 0}), -1);
    // With column 1 hidden, column 2 becomes the first visible scrolling column and takes the
    // default index. The column is shown again so the indent checks below see the original layout.
    grid.Columns()[1].SetVisible(false);
    EXPECT_EQ(grid.GetCellImage({2, 0}), 4) << "the first visible one";
    grid.Columns()[1].SetVisible(true);

    // Indents.
    EXPECT_EQ(grid.GetCellTextIndent({4, 0}), (TPoint{6, 2}));
    // Column 3 has a check box and column 1 has an image, so their texts start 2 pixels in. Plain
    // column 4 starts 6 in.
    EXPECT_EQ(grid.GetCellTextIndent({3, 0}), (TPoint{2, 2})) << "after a check box";
    EXPECT_EQ(grid.GetCellTextIndent({1, 0}), (TPoint{2, 2})) << "after an image";
    EXPECT_EQ(grid.GetCellImageIndent({1, 0}), (TPoint{2, 1}));
    EXPECT_EQ(grid.GetCheckIndent({3, 0}), (TPoint{0, 0}));
    // Turning off flat fixed cells adds one pixel of vertical offset to the text, image and check
    // indents alike.
    grid.Fixed().SetFlat(false);
    EXPECT_EQ(grid.GetCellTextIndent({4, 0}), (TPoint{6, 3})) << "raised fixed cells push the text down";
    EXPECT_EQ(grid.GetCellImageIndent({1, 0}), (TPoint{2, 2}));
    EXPECT_EQ(grid.GetCheckIndent({3, 0}), (TPoint{0, 1}));
    grid.OnGetCheckAlignment = [](TCustomGridView*, TGridCell, TAlignment& a) { a = taCenter; };
    // A centred check box in column 3, which is 70 wide, is expected at x = (70 − 16) / 2 − 1 =
    // 26, keeping the raised vertical offset of 1.
    EXPECT_EQ(grid.GetCheckIndent({3, 0}), (TPoint{(70 - 16) / 2 - 1, 1}));

    // The events have the last word.
    grid.OnGetCellImage = [](TCustomGridView*, TGridCell cell, int32_t& index) { index = cell.Col == 4 ? 1 : -1; };
    // The image event runs after the default choice and replaces it. Column 1 loses its default 4,
    // and column 4 gains 1.
    EXPECT_EQ(grid.GetCellImage({1, 0}), -1);
    EXPECT_EQ(grid.GetCellImage({4, 0}), 1);
    // The indent event likewise replaces the computed {6, 3} completely.
    grid.OnGetCellTextIndent = [](TCustomGridView*, TGridCell, TPoint& p) { p = {9, 9}; };
    EXPECT_EQ(grid.GetCellTextIndent({4, 0}), (TPoint{9, 9}));
}

// Each case states whether the cell is read-only and whether it takes the cursor. EditCanModify is
// expected to be the exact negation of read-only. The table shows the two rules are independent:
// read-only cells may still take the cursor, and a column without a tab stop refuses the cursor
// yet stays editable.
TEST(GridView, ReadOnlyAndCursorAcceptance)
{
    struct Case {
        const char* name;
        std::function<void(TFilledGrid&)> setup;
        TGridCell cell;
        bool readOnly;
        bool accepts;
    } cases[] = {
        {"plain cell", [](TFilledGrid&) {}, {2, 2}, false, true},
        {"invalid cell", [](TFilledGrid&) {}, {9, 2}, true, false},
        {"row beyond", [](TFilledGrid&) {}, {2, 20}, true, false},
        {"read-only grid", [](TFilledGrid& g) { g.SetReadOnly(true); }, {2, 2}, true, true},
        {"fixed column", [](TFilledGrid&) {}, {0, 2}, true, false},
        {"read-only column", [](TFilledGrid& g) { g.Columns()[2].SetReadOnly(true); }, {2, 2}, true, true},
        {"no tab stop", [](TFilledGrid& g) { g.Columns()[2].SetTabStop(false); }, {2, 2}, false, false},
        {"hidden column", [](TFilledGrid& g) { g.Columns()[2].SetVisible(false); }, {2, 2}, true, false},
        {"zero width", [](TFilledGrid& g) { g.Columns()[2].SetWidth(0); }, {2, 2}, true, false},
        {"events overrule",
            [](TFilledGrid& g) {
                // The column is made read-only, then the events force read-only off and refuse the
                // cursor. The expected false/false shows that the events override the column
                // settings.
                g.Columns()[2].SetReadOnly(true);
                g.OnGetCellReadOnly = [](TCustomGridView*, TGridCell, bool& ro) { ro = false; };
                g.OnCellAcceptCursor = [](TCustomGridView*, TGridCell, bool& a) { a = false; };
            },
            {2, 2}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilledGrid grid;
        c.setup(grid);
        EXPECT_EQ(grid.IsCellReadOnly(c.cell), c.readOnly);
        EXPECT_EQ(grid.IsCellAcceptCursor(c.cell), c.accepts);
        EXPECT_EQ(grid.EditCanModify(c.cell), !c.readOnly);
    }
}

// Each case moves the cursor to {2, 3} on a focused grid, then applies its setup. Setups that
// clear focus, hide the selection or disable the grid therefore act on an already focused,
// selected cell.
TEST(GridView, CellColors)
{
    struct Case {
        const char* name;
        std::function<void(TFilledGrid&)> setup;
        TGridCell cell;
        TColor brush;
        TColor font;
    } cases[] = {
        {"normal cell", [](TFilledGrid&) {}, {2, 5}, clWindow, clWindowText},
        {"fixed cell", [](TFilledGrid& g) { g.Fixed().SetColor(clYellow); }, {0, 5}, clYellow, clWindowText},
        {"focused, active", [](TFilledGrid&) {}, {2, 3}, clHighlight, clHighlightText},
        {"other cell of the focused row", [](TFilledGrid&) {}, {3, 3}, clWindow, clWindowText},
        {"row select covers the row", [](TFilledGrid& g) { g.SetRowSelect(true); }, {3, 3}, clHighlight,
            clHighlightText},
        {"not selected", [](TFilledGrid& g) { g.SetCellSelected(false); }, {2, 3}, clWindow, clWindowText},
        {"no select", [](TFilledGrid& g) { g.SetAllowSelect(false); }, {2, 3}, clWindow, clWindowText},
        {"inactive", [](TFilledGrid& g) { g.clearFocus(); }, {2, 3}, clBtnFace, clWindowText},
        {"inactive, hidden selection",
            [](TFilledGrid& g) {
                g.SetHideSelection(true);
                g.clearFocus();
            },
            {2, 3}, clWindow, clWindowText},
        {"disabled", [](TFilledGrid& g) { g.setEnabled(false); }, {2, 5}, clWindow, clGrayText},
        {"disabled focus", [](TFilledGrid& g) { g.setEnabled(false); }, {2, 3}, clWindow, clGrayText},
        {"event",
            [](TFilledGrid& g) {
                // The event only sets the brush. The expected clHighlightText font shows that the
                // event receives the colours already computed for the focused cell.
                g.OnGetCellColors = [](TCustomGridView*, TGridCell, TGridCanvas& c) { c.BrushColor = clLime; };
            },
            {2, 3}, clLime, clHighlightText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilledGrid grid;
        // The focused-cell colours need an active, focused grid. Without focus the "inactive"
        // brush would show in every case.
        ASSERT_TRUE(FocusGrid(grid));
        grid.SetCursor({2, 3}, true, true);
        c.setup(grid);
        TGridCanvas canvas;
        grid.GetCellColors(c.cell, canvas);
        EXPECT_EQ(canvas.BrushColor, c.brush);
        EXPECT_EQ(canvas.FontColor, c.font);
    }
}

// The line colour is adjusted whenever it would match the background. Per the last check, the two
// are compared after system colours are resolved.
TEST(GridView, GridLineColorDiffersFromTheBackground)
{
    TGridView grid;
    EXPECT_EQ(grid.GetGridLineColor(clWindow), clSilver);
    grid.SetGridColor(clWhite);
    // A white grid colour on a clWindow background gives the fixed substitute. The test therefore
    // expects clWindow to resolve equal to white.
    EXPECT_EQ(ColorToRGB(grid.GetGridLineColor(clWindow)), TColor(0x7F7F7F));
    grid.SetGridColor(clWindow);
    EXPECT_EQ(ColorToRGB(grid.GetGridLineColor(clWhite)), TColor(0x7F7F7F)) << "system colours compare resolved";
}

TEST(GridView, FindText)
{
    // The texts cycle every five rows, and row 7, column 3 is replaced by "Cable". Row 4 yields an
    // empty name, so "alpha" next matches in row 3 ("alphabet 0").
    TFilledGrid grid;
    grid.OnGetCellText = [](TCustomGridView*, TGridCell cell, QString& value) {
        static const char* texts[] = {"Alpha", "beta", "Gamma", "alphabet", ""};
        value = QString("%1 %2").arg(texts[cell.Row % 5]).arg(cell.Col);
        if (cell.Row == 7 && cell.Col == 3)
            value = "Cable";
    };
    struct Case {
        const char* name;
        QString text;
        TGridCell start;
        TFindOptions options;
        TGridCell found;
    } cases[] = {
        {"forward skips the start row", "alpha", {0, 0}, {true, false, false}, {0, 3}},
        {"backward", "alpha", {0, 5}, {false, false, false}, {0, 3}},
        {"match case", "Alpha", {0, 0}, {true, true, false}, {0, 5}},
        {"whole cell", "cable", {0, 0}, {true, false, true}, {3, 7}},
        {"whole cell, case", "cable", {0, 0}, {true, true, true}, {}},
        {"last row downwards", "a", {0, 19}, {true, false, false}, {}},
        {"first row upwards", "a", {0, 0}, {false, false, false}, {}},
        {"fixed column searched", "Gamma 0", {0, 0}, {true, false, true}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // found starts at {5, 5}, so each case also shows that it is overwritten. A failed search
        // must leave it empty.
        TGridCell found{5, 5};
        const bool ok = grid.FindText(c.text, c.start, found, c.options);
        EXPECT_EQ(ok, !IsCellEmpty(c.found));
        EXPECT_EQ(found, c.found);
    }
    // With column 0 at zero width, "Gamma" is no longer found at {0, 2}. The search moves on to
    // "Gamma 1" at {1, 2} in the same row.
    grid.Columns()[0].SetWidth(0);
    TGridCell found;
    EXPECT_TRUE(grid.FindText("Gamma", {0, 0}, found, {}));
    EXPECT_EQ(found, (TGridCell{1, 2})) << "zero-width columns are not searched";
}

TEST(GridView, CursorEvents)
{
    TFilledGrid grid;
    std::vector<TGridCell> changes;
    // Every real cursor change is recorded. The count at the end checks that repeats are not
    // reported.
    grid.OnChange = [&](TCustomGridView*, TGridCell cell, bool) { changes.push_back(cell); };
    grid.SetCursor({2, 3}, true, true);
    grid.SetCursor({2, 3}, true, true);
    ASSERT_EQ(changes.size(), 1u) << "an equal cell is no change";
    // OnChanging may rewrite the target. Here a move to {3, 3} is bent one row down to {3, 4}.
    grid.OnChanging = [](TCustomGridView*, TGridCell& cell, bool&) { cell.Row += 1; };
    grid.SetCursor({3, 3}, true, true);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{3, 4})) << "the owner redirected the move";
    grid.OnChanging = nullptr;
    // A fixed column and a row past the end are both clamped: {0, 99} becomes {1, 19}. This is the
    // third change, after {2, 3} and {3, 4}.
    grid.SetCursor({0, 99}, true, true);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 19})) << "clamped to the scrolling cells";
    EXPECT_EQ(changes.size(), 3u);
    // Shrinking to 5 rows pulls the cursor from row 19 to row 4. With no rows left, nothing is
    // selected.
    grid.Rows().SetCount(5);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 4})) << "fewer rows move the cursor into the grid";
    grid.Rows().SetCount(0);
    EXPECT_FALSE(grid.CellSelected());
}

TEST(GridView, EditingStoresThroughTheOwner)
{
    TFilledGrid grid;
    ASSERT_TRUE(FocusGrid(grid));
    QString stored;
    // The handler records the text it is given and hands back an uppercased one. The later checks
    // show that the returned text is what the editor then shows.
    grid.OnSetEditText = [&](TCustomGridView*, TGridCell, QString& value) {
        stored = value;
        value = value.toUpper();
    };
    grid.SetCursor({2, 3}, true, true);
    // With AllowEdit off, the first SetEditing(true) is ignored.
    grid.SetEditing(true);
    EXPECT_FALSE(grid.Editing()) << "AllowEdit is off";
    grid.SetAllowEdit(true);
    grid.SetEditing(true);
    ASSERT_TRUE(grid.Editing());
    ASSERT_NE(grid.Edit(), nullptr);
    EXPECT_EQ(grid.Edit()->Text(), "r3c2");
    EXPECT_EQ(grid.EditCell(), (TGridCell{2, 3}));
    EXPECT_FALSE(grid.IsFocusAllowed()) << "the editor replaces the focus mark";
    grid.Edit()->SetText("new");
    grid.ApplyEdit();
    EXPECT_EQ(stored, "new");
    EXPECT_EQ(grid.Edit()->Text(), "NEW") << "the owner's text comes back into the editor";
    EXPECT_FALSE(grid.Editing());
    EXPECT_FALSE(grid.Edit()->isVisible());

    // A read-only cell stores nothing.
    stored.clear();
    // The editor still opens on a read-only column, but ApplyEdit must not reach OnSetEditText, so
    // stored stays empty.
    grid.Columns()[2].SetReadOnly(true);
    grid.SetEditing(true);
    grid.Edit()->SetText("other");
    grid.ApplyEdit();
    EXPECT_TRUE(stored.isEmpty());

    // Cancel: hidden, or reloaded with AlwaysEdit.
    int canceled = 0;
    grid.OnEditCanceled = [&](TCustomGridView*, TGridCell) { ++canceled; };
    grid.Columns()[2].SetReadOnly(false);
    grid.SetEditing(true);
    grid.Edit()->SetText("typed");
    // Cancelling hides the editor, fires OnEditCanceled once and stores nothing.
    grid.CancelEdit();
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(canceled, 1);
    EXPECT_TRUE(stored.isEmpty());
    // Switching AlwaysEdit on opens the editor at once. The cancel after it reloads the cell text
    // "r3c2" instead of hiding the editor, and it still counts as a cancel.
    grid.SetAlwaysEdit(true);
    ASSERT_TRUE(grid.Editing());
    grid.Edit()->SetText("typed");
    grid.CancelEdit();
    EXPECT_TRUE(grid.Editing());
    EXPECT_EQ(grid.Edit()->Text(), "r3c2");
    EXPECT_EQ(canceled, 2);

    // Moving the cursor stores the text and follows with the editor.
    grid.Edit()->SetText("moved");
    // With the editor open, a cursor move first stores the typed text, then reopens the editor on
    // the new cell with that cell's text.
    grid.SetCursor({3, 3}, true, true);
    EXPECT_EQ(stored, "moved");
    EXPECT_TRUE(grid.Editing());
    EXPECT_EQ(grid.EditCell(), (TGridCell{3, 3}));
    EXPECT_EQ(grid.Edit()->Text(), "r3c3");
    // Turning AllowEdit off also clears AlwaysEdit and closes the editor.
    grid.SetAllowEdit(false);
    EXPECT_FALSE(grid.Editing());
    EXPECT_FALSE(grid.AlwaysEdit());
}

// Each case removes one condition the editor needs, on a grid where it could show just before.
TEST(GridView, EditorNeedsRowsAndScrollingColumns)
{
    struct Case {
        const char* name;
        std::function<void(TFilledGrid&)> setup;
    } cases[] = {
        {"no rows", [](TFilledGrid& g) { g.Rows().SetCount(0); }},
        {"no columns", [](TFilledGrid& g) { g.SetColumnWidths({}); }},
        {"AllowEdit off", [](TFilledGrid& g) { g.SetAllowEdit(false); }},
        {"hidden window", [](TFilledGrid& g) { g.hide(); }},
        {"loading", [](TFilledGrid& g) { g.BeginUpdate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilledGrid grid;
        grid.SetAllowEdit(true);
        ASSERT_TRUE(FocusGrid(grid));
        grid.SetCursor({2, 3}, true, true);
        // The check before the setup proves that the false result that follows comes from that
        // setup alone.
        EXPECT_TRUE(grid.EditCanShow(grid.CellFocused()));
        c.setup(grid);
        EXPECT_FALSE(grid.EditCanShow(grid.CellFocused()));
    }
}

TEST(GridView, DeletedImageListIsForgotten)
{
    TFilledGrid grid;
    // The list lives on the heap so that the test can delete it while the grid and its header
    // still point at it.
    auto* images = new TImageList(16, 16);
    images->Add(QPixmap(16, 16));
    grid.SetImages(images);
    grid.Header().SetImages(images);
    EXPECT_EQ(grid.Images(), images);
    // Deleting the list clears the grid's and the header's pointers, and the cell image falls back
    // to -1 as if no list had been set.
    delete images;
    EXPECT_EQ(grid.Images(), nullptr);
    EXPECT_EQ(grid.Header().Images(), nullptr);
    EXPECT_EQ(grid.GetCellImage({1, 0}), -1);
    const QImage picture = grid.Render(); // must not touch the freed list
    EXPECT_FALSE(picture.isNull());
}
