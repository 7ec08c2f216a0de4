/*
 * Drives the grid with keyboard, mouse, wheel, scroll bar and tooltip events. The tests check
 * where the cursor goes, when editing starts, what gets stored, and how the drop-down list, the
 * ellipsis button, column resizing, header clicks and tips behave. Most tests use a TInputGrid,
 * whose text handlers read from and write to its Texts map and count stores in Stored, so a test
 * can tell a stored edit from a cancelled one. TBeepCounter and TTestClock replace the beep
 * handler and the tick source for their lifetime. A long random run checks that the focused cell
 * and the edit cell stay valid while handlers change the rows and columns.
 */
#include "controls/grid_edit.h"
#include "controls/grid_tips.h"
#include "grid_test_util.h"
#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/tick_count.h"
#include "platform/user_feedback.h"

#include <QDir>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Columns: 0 fixed (40), 1 (50), 2 hidden (60), 3 zero width, 4 read-only (70),
// 5 no tab stop (50), 6 (80); 30 rows of 17 under a 17 high header; 400 x 200.
// Scrolling columns start at x 40: column 1 at 40..90, 4 at 90..160,
// 5 at 160..210, 6 at 210..290.
struct TInputGrid : TTestGrid {
    TInputGrid()
    {
        // Column 0 is 40 wide, 1 is 50, 2 is 60, 3 is 0, 4 is 70, 5 is 50 and 6 is 80.
        SetColumnWidths({40, 50, 60, 0, 70, 50, 80});
        Columns()[2].SetVisible(false);
        Columns()[4].SetReadOnly(true);
        Columns()[5].SetTabStop(false);
        Fixed().SetCount(1);
        Rows().SetCount(30);
        Place(400, 200);
        // Cells with no entry in Texts show a generated "r<row>c<col>" text. The Escape and
        // read-only tests compare against these generated values.
        OnGetCellText = [this](TCustomGridView*, TGridCell cell, QString& v) {
            auto it = Texts.find({cell.Col, cell.Row});
            v = it != Texts.end() ? it->second : QString("r%1c%2").arg(cell.Row).arg(cell.Col);
        };
        // Each store writes the text back into Texts and increments Stored, so a later read shows
        // the stored value.
        OnSetEditText = [this](TCustomGridView*, TGridCell cell, QString& v) {
            Texts[{cell.Col, cell.Row}] = v;
            ++Stored;
        };
        // Done last, once the grid has its final size. The key tests assert hasFocus before
        // sending keys.
        FocusGrid(*this);
    }
    QPoint CellCenter(TGridCell cell) const { return test::CellCenter(*this, cell); }
    // Keyed by (column, row), which is the order the handlers build the pair in.
    std::map<std::pair<int, int>, QString> Texts;
    int Stored = 0;
};

// Counts beeps while it lives.
struct TBeepCounter {
    TBeepCounter()
    {
        // Each beep increments Count while this object lives. The destructor clears the handler,
        // so later tests are not counted.
        TUserFeedback::SetBeepHandler([this] { ++Count; });
    }
    ~TBeepCounter() { TUserFeedback::SetBeepHandler(nullptr); }
    int Count = 0;
};

// A clock the test moves.
struct TTestClock {
    TTestClock()
    {
        // Time as the grid reads it is whatever Now holds. A test moves it forward to simulate a
        // pause without waiting.
        SetTickCountSource([this] { return Now; });
    }
    ~TTestClock() { SetTickCountSource(nullptr); }
    int64_t Now = 100000;
};

} // namespace

TEST(GridCursor, CursorCellOfEveryMove)
{
    TInputGrid grid;
    // 183 pixels of rows hold 10 whole rows plus one partial row. Page moves in this test step 10
    // rows.
    ASSERT_EQ(grid.VisSize().Row, 11);
    struct Case {
        const char* name;
        TGridCell from;
        int kind;
        TGridCell expected;
    } cases[] = {
        {"left: none", {1, 5}, 0, {1, 5}},
        {"left over hidden and zero width", {4, 5}, 0, {1, 5}},
        {"right over hidden and zero width", {1, 5}, 1, {4, 5}},
        {"right over no tab stop", {4, 5}, 1, {6, 5}},
        {"right at the end", {6, 5}, 1, {6, 5}},
        {"up at the top", {1, 0}, 2, {1, 0}},
        {"up", {1, 5}, 2, {1, 4}},
        {"down at the bottom", {1, 29}, 3, {1, 29}},
        {"page up", {1, 5}, 4, {1, 0}},
        {"page down", {1, 0}, 5, {1, 10}},
        {"page down near the end", {1, 25}, 5, {1, 29}},
        {"home", {6, 5}, 6, {1, 5}},
        {"end", {1, 5}, 7, {6, 5}},
        {"grid home", {6, 9}, 8, {1, 0}},
        {"grid end", {1, 0}, 9, {6, 29}},
        {"first", {6, 9}, 11, {1, 0}},
        {"next wraps", {6, 5}, 12, {1, 6}},
        {"next skips", {1, 5}, 12, {4, 5}},
        {"next at the end: the focused cell", {6, 29}, 12, {1, 3}},
        {"previous wraps", {1, 6}, 13, {6, 5}},
        {"previous at the start: the focused cell", {1, 0}, 13, {1, 3}},
        {"select: accepted", {4, 7}, 10, {4, 7}},
        {"select: along the row towards the cursor", {5, 3}, 10, {4, 3}},
    };
    for (const Case& c : cases) {
        // The cursor goes back to {1, 3} before each case, because two cases expect the focused
        // cell as their answer.
        grid.SetCursor({1, 3}, true, false);
        EXPECT_EQ(grid.GetCursorCell(c.from, c.kind), c.expected) << c.name;
    }
    grid.SetRowSelect(true);
    grid.SetCursor({1, 3}, true, false);
    // With row select, the next cell is on the following row, even from the first column.
    EXPECT_EQ(grid.GetCursorCell({1, 5}, 12), (TGridCell{1, 6})) << "with RowSelect only another row counts";
    // Keeping the incoming value in the AND leaves the grid's own refusals in force. Down from row
    // 4 then passes row 5 and lands on row 6.
    grid.OnCellAcceptCursor = [](TCustomGridView*, TGridCell cell, bool& a) { a = a && cell.Row % 2 == 0; };
    EXPECT_EQ(grid.GetCursorCell({1, 4}, 3), (TGridCell{1, 6})) << "the owner refuses odd rows";
}

TEST(GridCursor, Keys)
{
    struct Case {
        const char* name;
        std::function<void(TInputGrid&)> setup;
        TGridCell start;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        TGridCell expected;
    } cases[] = {
        {"down", {}, {1, 3}, {{Qt::Key_Down, {}}}, {1, 4}},
        {"down on the last row stays", {}, {1, 29}, {{Qt::Key_Down, {}}}, {1, 29}},
        {"right skips hidden columns", {}, {1, 3}, {{Qt::Key_Right, {}}}, {4, 3}},
        {"left", {}, {4, 3}, {{Qt::Key_Left, {}}}, {1, 3}},
        {"page down", {}, {1, 3}, {{Qt::Key_PageDown, {}}}, {1, 13}},
        {"home and end", {}, {4, 3}, {{Qt::Key_End, {}}, {Qt::Key_Home, {}}}, {1, 3}},
        {"ctrl end", {}, {4, 3}, {{Qt::Key_End, Qt::ControlModifier}}, {6, 29}},
        {"ctrl home", {}, {6, 20}, {{Qt::Key_Home, Qt::ControlModifier}}, {1, 0}},
        {"tab without gkTabs", {}, {1, 3}, {{Qt::Key_Tab, {}}}, {1, 3}},
        {"tab", [](TInputGrid& g) { g.SetCursorKeys(gkArrows | gkTabs | gkMouse); }, {6, 3}, {{Qt::Key_Tab, {}}},
            {1, 4}},
        {"tab on the last cell stays", [](TInputGrid& g) { g.SetCursorKeys(gkArrows | gkTabs | gkMouse); }, {6, 29},
            {{Qt::Key_Tab, {}}}, {6, 29}},
        {"shift tab", [](TInputGrid& g) { g.SetCursorKeys(gkArrows | gkTabs | gkMouse); }, {1, 4},
            {{Qt::Key_Backtab, Qt::ShiftModifier}}, {6, 3}},
        {"no arrows", [](TInputGrid& g) { g.SetCursorKeys(gkMouse); }, {1, 3}, {{Qt::Key_Down, {}}}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh grid, so one case's setup or moves cannot leak into the next.
        TInputGrid grid;
        ASSERT_TRUE(grid.hasFocus());
        if (c.setup)
            c.setup(grid);
        grid.SetCursor(c.start, true, true);
        for (const auto& [key, mods] : c.keys)
            QTest::keyClick(&grid, Qt::Key(key), mods);
        EXPECT_EQ(grid.CellFocused(), c.expected);
    }
}

TEST(GridCursor, RowSelectTabAndNoSelectScrolling)
{
    TInputGrid grid;
    grid.SetCursorKeys(gkArrows | gkTabs | gkMouse);
    grid.SetRowSelect(true);
    grid.SetCursor({1, 3}, true, true);
    grid.KeyDown(Qt::Key_Tab, {});
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 4})) << "with RowSelect Tab goes to the next row";

    // Without a visible cursor the arrows scroll from the visible rows.
    grid.SetAllowSelect(false);
    // With selection off, the arrows act on the visible rows rather than on the cursor. Up from
    // the view at row 10 lands on row 9 and scrolls there.
    grid.SetCursor({1, 0}, true, true);
    grid.VertScrollBar().SetPosition(10);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 9}));
    EXPECT_EQ(grid.VertScrollBar().Position(), 9);
    grid.VertScrollBar().SetPosition(0);
    QTest::keyClick(&grid, Qt::Key_Down);
    // At position 0, rows 0..9 are fully visible, so Down goes to row 10.
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 10})) << "from the last fully visible row";
}

TEST(GridCursor, ChangeEventsOncePerMove)
{
    TInputGrid grid;
    grid.SetCursor({1, 3}, true, true);
    int changes = 0;
    grid.OnChange = [&](TCustomGridView*, TGridCell, bool) { ++changes; };
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up); // already on row 0
    // One Down and four Ups move from row 3 to 4 and back to 0, which is five moves. The last Up
    // finds nothing to move and raises no event.
    EXPECT_EQ(changes, 5);
}

TEST(GridEditing, TypingEnterAndEscape)
{
    TInputGrid grid;
    grid.SetAllowEdit(true);
    grid.SetCursor({1, 3}, true, true);
    // Typing on the grid opens the editor. The first character replaces the cell's text, and the
    // second one is added in the editor.
    QTest::keyClicks(&grid, "ab");
    ASSERT_TRUE(grid.Editing());
    EXPECT_EQ(grid.Edit()->Text(), "ab") << "the typed character replaces the text";
    EXPECT_TRUE(grid.Edit()->hasFocus());
    QTest::keyClick(grid.Edit(), Qt::Key_Return);
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ((grid.Texts[{1, 3}]), "ab");
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 3})) << "without gkReturn Enter stays";
    EXPECT_TRUE(grid.hasFocus());

    // Enter starts editing; Escape cancels without storing.
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    EXPECT_EQ(grid.Edit()->Text(), "ab");
    QTest::keyClicks(grid.Edit(), "zz");
    QTest::keyClick(grid.Edit(), Qt::Key_Escape);
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ((grid.Texts[{1, 3}]), "ab");

    // gkReturn: Enter stores and moves on.
    grid.SetCursorKeys(gkArrows | gkMouse | gkReturn);
    // The grid is not editing again until "q" is typed. With gkReturn, Enter stores the text and
    // moves the cursor to the next cell, skipping columns 2 and 3 and landing on the read-only
    // column 4.
    QTest::keyClicks(&grid, "q");
    QTest::keyClick(grid.Edit(), Qt::Key_Return);
    EXPECT_EQ((grid.Texts[{1, 3}]), "q");
    EXPECT_EQ(grid.CellFocused(), (TGridCell{4, 3}));

    // AlwaysEdit: Escape undoes the typing, the editor stays.
    grid.SetCursor({6, 3}, true, true);
    // With AlwaysEdit, the editor opens without a key. Escape then restores the cell's text and
    // leaves the editor open.
    grid.SetAlwaysEdit(true);
    ASSERT_TRUE(grid.Editing());
    QTest::keyClicks(grid.Edit(), "x");
    EXPECT_EQ(grid.Edit()->Text(), "x");
    QTest::keyClick(grid.Edit(), Qt::Key_Escape);
    EXPECT_TRUE(grid.Editing());
    EXPECT_EQ(grid.Edit()->Text(), "r3c6");

    // Up and Down go to the grid; the editor follows the cursor.
    QTest::keyClick(grid.Edit(), Qt::Key_Down);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{6, 4}));
    EXPECT_TRUE(grid.Editing());
    EXPECT_EQ(grid.EditCell(), (TGridCell{6, 4}));
    grid.Columns()[6].SetWordWrap(true);
    grid.SetCursor({6, 5}, true, true);
    QTest::keyClick(grid.Edit(), Qt::Key_Down);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{6, 5})) << "a wrapping editor keeps Up and Down";
}

TEST(GridEditing, TabInTheEditor)
{
    TInputGrid grid;
    // The grid and another control in one window.
    QWidget window;
    // The second control gives Tab somewhere to go once gkTabs is cleared.
    QLineEdit other(&window);
    grid.setParent(&window);
    // The window is destroyed before the grid, and as a Qt parent it would delete the grid, which
    // lives on the stack. Detaching the grid first avoids this.
    TScopeGuard detach([&] { grid.setParent(nullptr); });
    grid.move(0, 30);
    window.resize(420, 240);
    window.show();
    grid.show();
    grid.SetCursorKeys(gkArrows | gkMouse | gkTabs);
    FocusGrid(grid);
    grid.SetAlwaysEdit(true);
    grid.SetCursor({1, 3}, true, true);
    ASSERT_TRUE(grid.Editing());
    ASSERT_TRUE(grid.Edit()->hasFocus());
    QTest::keyClicks(grid.Edit(), "new");
    // Tab stores the typed text in column 1, moves to column 4, and reopens the editor there
    // because AlwaysEdit is on.
    QTest::keyClick(grid.Edit(), Qt::Key_Tab);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{4, 3})) << "Tab moves the cursor";
    EXPECT_EQ((grid.Texts[{1, 3}]), "new");
    EXPECT_EQ(grid.EditCell(), (TGridCell{4, 3}));
    grid.SetCursorKeys(gkArrows | gkMouse);
    QTest::keyClick(grid.Edit(), Qt::Key_Tab);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{4, 3})) << "without gkTabs Tab leaves the grid";
    EXPECT_TRUE(other.hasFocus());
    EXPECT_EQ(grid.Texts.count({4, 3}), 0u) << "read-only: nothing stored";
}

TEST(GridEditing, ReadOnlyCellAndRefusedKeys)
{
    TInputGrid grid;
    TBeepCounter beeps;
    grid.SetAllowEdit(true);
    grid.SetCursor({4, 3}, true, true);
    // Enter opens the editor even on a read-only cell.
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing()) << "a read-only cell still shows the editor";
    QTest::keyClicks(grid.Edit(), "abc");
    EXPECT_EQ(grid.Edit()->Text(), "r3c4") << "typing is rejected";
    grid.Edit()->selectAll();
    // Delete and Ctrl+X on the selected text leave it unchanged, as typing did, and none of these
    // refused edits beeps.
    QTest::keyClick(grid.Edit(), Qt::Key_Delete);
    QTest::keyClick(grid.Edit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(grid.Edit()->Text(), "r3c4");
    EXPECT_EQ(beeps.Count, 0);
    QTest::keyClick(grid.Edit(), Qt::Key_Return);
    EXPECT_EQ(grid.Stored, 0) << "a read-only cell stores nothing";

    int changes = 0;
    grid.OnEditChange = [&](TCustomGridView*, TGridCell) { ++changes; };
    // Only the owner's refusal of 'x' beeps. 'a' and 'b' pass and raise one change event each.
    grid.OnEditAcceptKey = [](TCustomGridView*, TGridCell, QChar key, bool& accept) { accept = key != 'x'; };
    grid.SetCursor({1, 3}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    // The caret moves to the end, so typed characters are appended to "r3c1".
    grid.Edit()->end(false);
    QTest::keyClicks(grid.Edit(), "axb");
    EXPECT_EQ(grid.Edit()->Text(), "r3c1ab");
    EXPECT_EQ(beeps.Count, 1) << "one beep for the refused key";
    EXPECT_EQ(changes, 2);
}

TEST(GridEditing, OnlyKeysThatChangeTheTextAskWhetherTheCellMayChange)
{
    // Asking may start an edit of the owner's data: caret keys must not ask.
    TInputGrid grid;
    grid.SetAllowEdit(true);
    int asked = 0;
    grid.OnEditCanModify = [&](TCustomGridView*, TGridCell, bool&) { ++asked; };
    grid.SetCursor({1, 3}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    // Caret keys and Shift+Left only move the caret or the selection, so the counter stays at
    // zero.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(grid.Edit(), key);
    QTest::keyClick(grid.Edit(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(asked, 0);
    // Typing a character and deleting each change the text, so each asks once.
    QTest::keyClick(grid.Edit(), Qt::Key_Z);
    EXPECT_EQ(asked, 1);
    QTest::keyClick(grid.Edit(), Qt::Key_Delete);
    EXPECT_EQ(asked, 2);
}

TEST(GridEditing, PickList)
{
    TInputGrid grid;
    TTestClock clock;
    grid.SetAllowEdit(true);
    grid.Columns()[6].SetEditStyle(gePickList);
    QStringList items;
    grid.OnGetEditList = [&](TCustomGridView*, TGridCell, QStringList& list) { list = items; };
    grid.SetCursor({6, 3}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    TCustomGridEdit& edit = *grid.Edit();
    EXPECT_EQ(edit.EditStyle(), gePickList);

    // No items: 100 pixels wide, one item high, right-aligned to the cell.
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit.ListVisible());
    QListWidget& list = *edit.ActiveList();
    // QRect::right() is inclusive, so the tested list's right() + 1 is compared with the cell's
    // right edge.
    const QPoint cellRight = grid.viewport()->mapToGlobal(QPoint(grid.GetCellRect({6, 3}).Right, 0));
    EXPECT_EQ(list.geometry().width(), 100);
    EXPECT_EQ(list.geometry().right() + 1, cellRight.x());
    EXPECT_EQ(list.geometry().top(), edit.mapToGlobal(QPoint(0, edit.height())).y()) << "below the editor";
    const int oneRow = list.geometry().height();
    // Escape closes the list and leaves the editor open.
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_FALSE(edit.ListVisible());
    EXPECT_TRUE(grid.Editing()) << "Escape closes only the list";

    // 30 items: 20 rows high.
    for (int i = 0; i < 30; ++i)
        items << QString("item %1").arg(i, 2, 10, QChar('0'));
    // These four are added after the 30 numbered items, giving 34 items in all. Only 20 rows are
    // shown, plus the frame.
    items << "beta"
          << "abc"
          << "abd"
          << "cab";
    edit.DropDown();
    ASSERT_TRUE(edit.ListVisible());
    const int rowHeight = list.sizeHintForRow(0);
    EXPECT_EQ(list.geometry().height(), 20 * rowHeight + 2 * list.frameWidth());
    EXPECT_GT(list.geometry().height(), oneRow);

    // Incremental search, restarted after a pause; Enter takes the item.
    QTest::keyClick(&list, Qt::Key_A);
    QTest::keyClick(&list, Qt::Key_B);
    EXPECT_EQ(list.currentItem()->text(), "abc");
    QTest::keyClick(&list, Qt::Key_D);
    EXPECT_EQ(list.currentItem()->text(), "abd");
    // After 2001 ticks, "c" starts a new search and finds "cab". Backspace then removes it from
    // the prefix, and "b" finds "beta".
    clock.Now += 2001;
    QTest::keyClick(&list, Qt::Key_C);
    EXPECT_EQ(list.currentItem()->text(), "cab");
    QTest::keyClick(&list, Qt::Key_Backspace);
    QTest::keyClick(&list, Qt::Key_B);
    EXPECT_EQ(list.currentItem()->text(), "beta");
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(edit.ListVisible());
    EXPECT_EQ(edit.Text(), "beta");

    // The item equal to the text is chosen on opening; the owner may veto.
    edit.DropDown();
    EXPECT_EQ(list.currentItem()->text(), "beta");
    bool veto = true;
    // A veto leaves the text as it was, even though Enter closes the list.
    grid.OnEditCloseUp = [&](TCustomGridView*, TGridCell, int32_t, bool& accept) { accept = !veto; };
    list.setCurrentRow(0);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "beta");
    veto = false;
    edit.DropDown();
    list.setCurrentRow(0);
    // Alt+Down on an open list takes the current item, as Enter does.
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(edit.Text(), "item 00") << "Alt+Down accepts";

    // Next value on Ctrl+Enter and on a double click.
    grid.OnEditSelectNext = [](TCustomGridView*, TGridCell, QString& v) { v = v + "+"; };
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "item 00+");
    EXPECT_EQ(edit.selectedText(), "item 00+");
    QTest::mouseDClick(&edit, Qt::LeftButton, {}, QPoint(5, edit.height() / 2));
    EXPECT_EQ(edit.Text(), "item 00++");
    // Enter stores the final text in column 6 of row 3.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ((grid.Texts[{6, 3}]), "item 00++");
}

TEST(GridEditing, ListOpensAboveNearTheScreenBottom)
{
    TInputGrid grid;
    grid.SetAllowEdit(true);
    grid.Columns()[6].SetEditStyle(gePickList);
    grid.Columns()[6].SetPickList({"one", "two", "three"});
    const QRect screen = grid.screen()->availableGeometry();
    // The grid is placed 60 pixels above the screen bottom, leaving no room below for the list.
    grid.move(screen.left() + 10, screen.bottom() - 60);
    grid.SetCursor({6, 0}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    grid.Edit()->DropDown();
    QListWidget& list = *grid.Edit()->ActiveList();
    // With no room below, the list's bottom edge meets the editor's top edge.
    EXPECT_EQ(list.geometry().bottom() + 1, grid.Edit()->mapToGlobal(QPoint(0, 0)).y());
    // With three short items, the list takes the cell's width.
    EXPECT_EQ(list.geometry().width(), grid.GetCellRect({6, 0}).Width()) << "at least as wide as the cell";
    // Closes the list without taking an item, before the grid is destroyed.
    grid.Edit()->CloseUp(false);
}

TEST(GridEditing, EllipsisButton)
{
    TInputGrid grid;
    grid.SetAllowEdit(true);
    grid.Columns()[6].SetEditStyle(geEllipsis);
    int presses = 0;
    grid.OnEditButtonPress = [&](TCustomGridView*, TGridCell) { ++presses; };
    grid.SetCursor({6, 3}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    TCustomGridEdit& edit = *grid.Edit();
    ASSERT_TRUE(edit.ButtonVisible());
    const TRect b = edit.ButtonRect();
    // The button rectangle ends at the editor's right edge.
    EXPECT_EQ(b.Right, edit.width());
    const QPoint center((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    // A press shows the button pressed. Releasing inside the button fires OnEditButtonPress once.
    QTest::mousePress(&edit, Qt::LeftButton, {}, center);
    EXPECT_TRUE(edit.ButtonPressed());
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, center);
    EXPECT_EQ(presses, 1);
    // Released outside the button: nothing.
    QTest::mousePress(&edit, Qt::LeftButton, {}, center);
    QTest::mouseMove(&edit, QPoint(2, 2));
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(presses, 1);
    // Ctrl+Enter fires the button press without a click.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(presses, 2);
    // The painted button: the dots are black on the face.
    const QImage shot = edit.grab().toImage();
    int black = 0;
    // The count skips a 2 pixel margin inside the button, so only the dots are counted: three 2 x
    // 2 dots give 12 black pixels.
    for (int x = b.Left + 2; x < b.Right - 2; ++x)
        for (int y = b.Top + 2; y < b.Bottom - 2; ++y)
            black += shot.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_EQ(black, 12) << "three 2 x 2 dots";
}

TEST(GridMouse, ClicksSelectAndEdit)
{
    TInputGrid grid;
    // A QPointer to the viewport is passed to the QTest mouse calls.
    QPointer<QWidget> viewport = grid.viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid.CellCenter({4, 5}));
    EXPECT_EQ(grid.CellFocused(), (TGridCell{4, 5}));
    EXPECT_TRUE(grid.CellSelected());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid.CellCenter({6, 5}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid.CellCenter({6, 5}));
    EXPECT_FALSE(grid.Editing()) << "AllowEdit is off";
    grid.SetAllowEdit(true);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid.CellCenter({1, 6}));
    EXPECT_FALSE(grid.Editing()) << "the first click selects";
    // The 600 ms delay keeps this second click from counting as a double click, so it is a
    // separate click on the selected cell.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid.CellCenter({1, 6}), 600);
    EXPECT_TRUE(grid.Editing()) << "the second single click edits";
    QTest::keyClick(grid.Edit(), Qt::Key_Escape);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, grid.CellCenter({6, 7}));
    EXPECT_TRUE(grid.Editing()) << "a double click edits";
    EXPECT_EQ(grid.EditCell(), (TGridCell{6, 7}));
    QTest::keyClick(grid.Edit(), Qt::Key_Escape);

    // Right button, outside, and the selection drag.
    grid.SetRightClickSelect(false);
    QTest::mouseClick(viewport, Qt::RightButton, {}, grid.CellCenter({1, 2}));
    EXPECT_EQ(grid.CellFocused(), (TGridCell{6, 7}));
    // x 350 lies right of the last column, which ends at 290.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(350, 50));
    EXPECT_EQ(grid.CellFocused(), (TGridCell{6, 7}));
    EXPECT_FALSE(grid.CellSelected()) << "a click outside the cells unselects";
    // As the assertion below shows, gkMouseMove also turns gkMouse on. With it, the cursor follows
    // a pressed mouse.
    grid.SetCursorKeys(gkArrows | gkMouseMove);
    EXPECT_TRUE(grid.CursorKeys() & gkMouse);
    QTest::mousePress(viewport, Qt::LeftButton, {}, grid.CellCenter({1, 1}));
    QTest::mouseMove(viewport, grid.CellCenter({1, 4}));
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 4})) << "the cursor follows the dragging mouse";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grid.CellCenter({1, 4}));
}

TEST(GridMouse, CheckClickOnly)
{
    TInputGrid grid;
    grid.SetAllowEdit(true);
    grid.SetCheckBoxes(true);
    grid.Columns()[6].SetCheckKind(gcCheckBox);
    std::vector<TGridCell> checks, clicks;
    grid.OnCheckClick = [&](TCustomGridView*, TGridCell c) { checks.push_back(c); };
    grid.OnCellClick = [&](TCustomGridView*, TGridCell c, Qt::KeyboardModifiers, int32_t, int32_t) {
        clicks.push_back(c);
    };
    const TRect check = grid.GetCheckRect({6, 2});
    // The point lies 8 pixels into the 16 pixel check box.
    const QPoint inCheck(check.Left + 8, check.Top + 8);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, inCheck);
    // The delay keeps the two clicks separate. Each click fires both OnCheckClick and OnCellClick,
    // and the second click also does not open the editor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, inCheck, 600);
    EXPECT_EQ(checks.size(), 2u);
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_FALSE(grid.Editing()) << "a click on the check box never starts editing";
    EXPECT_EQ(grid.CellFocused(), (TGridCell{6, 2}));
}

TEST(GridMouse, ColumnResizeByDragAndAutoSize)
{
    TInputGrid grid;
    QWidget* viewport = grid.viewport();
    // Column 6 (210..290) resized by its border at 290 in the header.
    grid.Columns()[6].SetMaxWidth(120);
    int resizing = 0;
    grid.OnColumnResizing = [&](TCustomGridView*, int32_t column, int32_t& width) {
        ++resizing;
        EXPECT_EQ(column, 6);
    };
    // Column 6's border at x 290 has a grab zone that includes x 289. The middle of the column, x
    // 250, has none.
    ASSERT_NE(grid.GetResizeSectionAt(289, 8), nullptr);
    EXPECT_EQ(grid.GetResizeSectionAt(250, 8), nullptr);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(289, 8));
    EXPECT_TRUE(grid.ColResizing());
    // Without a full drag, only a line moves while dragging. The width changes on release: 80 + 20
    // = 100.
    QTest::mouseMove(viewport, QPoint(309, 8));
    EXPECT_EQ(grid.Columns()[6].Width(), 80) << "not before the release";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(309, 8));
    EXPECT_FALSE(grid.ColResizing());
    EXPECT_EQ(grid.Columns()[6].Width(), 100);
    EXPECT_GT(resizing, 0);

    // The border is now at 310. Dragging it to 395 would give 185, which is held at the maximum
    // width of 120.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(309, 8));
    QTest::mouseMove(viewport, QPoint(395, 8));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(395, 8));
    EXPECT_EQ(grid.Columns()[6].Width(), 120) << "clamped to MaxWidth";

    grid.OnColumnResizing = [](TCustomGridView*, int32_t, int32_t& width) { width = std::min(width, 60); };
    // The border is at 330. A width of 170 is asked for, and the owner's handler cuts it to 60.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(329, 8));
    QTest::mouseMove(viewport, QPoint(380, 8));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(380, 8));
    EXPECT_EQ(grid.Columns()[6].Width(), 60) << "the owner limits the width";
    grid.OnColumnResizing = nullptr;

    // The right button cancels a drag.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(269, 8));
    QTest::mouseMove(viewport, QPoint(300, 8));
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(300, 8));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(300, 8));
    EXPECT_EQ(grid.Columns()[6].Width(), 60);

    // A fixed-size column has no zone; the section beyond the columns always has one.
    grid.Columns()[6].SetFixedSize(true);
    EXPECT_EQ(grid.GetResizeSectionAt(269, 8), nullptr);
    QTest::mouseMove(viewport, QPoint(269, 8));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    grid.Columns()[6].SetFixedSize(false);
    QTest::mouseMove(viewport, QPoint(269, 8));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);

    // A double click on the border sizes the column to its widest visible text.
    grid.Texts[{1, 4}] = "a much longer text than the others";
    // The expected width is the text's bounds plus one pixel.
    const int widest = grid.GetCellTextBounds({1, 4}).Width() + 1;
    // x 89 is on column 1's border, at 40..90.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(89, 8));
    EXPECT_EQ(grid.Columns()[1].Width(), widest);
}

TEST(GridMouse, ResizeLineAndFullDrag)
{
    TInputGrid grid;
    QWidget* viewport = grid.viewport();
    // Column 6's border is dragged from x 290 toward x 330.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(289, 8));
    QTest::mouseMove(viewport, QPoint(329, 8));
    // The line is drawn inverted over what lies under it, until the release.
    QImage image = grid.Render();
    // The drag line is drawn inverted. At x 330 it turns the white free field right of the columns
    // black, and x 331 is still the window colour.
    EXPECT_EQ(image.pixel(330, 100), qRgb(0, 0, 0)) << "over the white free field";
    EXPECT_EQ(image.pixel(331, 100), Rgb(clWindow));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(329, 8));
    image = grid.Render();
    // After the release, column 6 is 120 wide and ends at 330. Its silver grid line sits at x 329.
    EXPECT_EQ(image.pixel(329, 100), Rgb(clSilver)) << "now the column's own line";
    EXPECT_EQ(image.pixel(330, 100), Rgb(clWindow));

    grid.SetColumnsFullDrag(true);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(329, 8));
    QTest::mouseMove(viewport, QPoint(349, 8));
    // With a full drag, the width follows the mouse at once: 120 + 20 = 140.
    EXPECT_EQ(grid.Columns()[6].Width(), 140) << "a full drag resizes at once";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(349, 8));
    EXPECT_EQ(grid.Columns()[6].Width(), 140);
}

TEST(GridMouse, SectionBeyondTheColumnsResizes)
{
    TInputGrid grid;
    TCustomGridHeader scratch(nullptr);
    // Only the eighth section gets a width. The other seven are given 0.
    for (int i = 0; i < 8; ++i)
        scratch.Sections().Add().SetWidth(i == 7 ? 40 : 0);
    grid.Header().SetSections(scratch.Sections());
    // Leaves 0..6 read the columns; leaf 7 stands beyond them at 290..330.
    TGridHeaderSection& beyond = grid.Header().Sections()[7];
    EXPECT_EQ(beyond.Width(), 40);
    // Dragging the right edge of section 7, at x 330, by 20 pixels gives it a width of 60.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(329, 8));
    QTest::mouseMove(grid.viewport(), QPoint(349, 8));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(349, 8));
    EXPECT_EQ(beyond.Width(), 60);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(349, 8));
    // Dragging the edge left past the section's start gives a width of 0.
    QTest::mouseMove(grid.viewport(), QPoint(0, 8));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(0, 8));
    EXPECT_EQ(beyond.Width(), 0);
}

TEST(GridMouse, HeaderClickSortsThroughTheOwner)
{
    TInputGrid grid;
    int sortColumn = -1;
    bool descending = false;
    // The handler toggles the direction when the same column is clicked again, and asks for a
    // repaint. Cell text and the sort indicator both read sortColumn and descending.
    grid.OnHeaderClick = [&](TCustomGridView* g, TGridHeaderSection* s) {
        if (sortColumn == s->ColumnIndex())
            descending = !descending;
        sortColumn = s->ColumnIndex();
        descending = sortColumn == s->ColumnIndex() ? descending : false;
        g->viewport()->update();
    };
    grid.OnGetSortDirection = [&](TCustomGridView*, TGridHeaderSection* s, TGridSortDirection& d) {
        d = s->ColumnIndex() != sortColumn ? gsNone : (descending ? gsDescending : gsAscending);
    };
    grid.OnGetCellText = [&](TCustomGridView*, TGridCell cell, QString& v) {
        const int row = descending ? 29 - cell.Row : cell.Row;
        v = QString::number(row);
    };
    QWidget* viewport = grid.viewport();
    // Flat header: the press clicks.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(120, 8));
    EXPECT_EQ(sortColumn, 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(120, 8));
    // The second click, 600 ms later so it is not a double click, toggles to descending. Row 0
    // then shows 29 - 0.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120, 8), 600);
    EXPECT_TRUE(descending);
    EXPECT_EQ(grid.GetCellText({1, 0}), "29");

    // Raised header: the release inside clicks, outside not.
    grid.Header().SetFlat(false);
    sortColumn = -1;
    // A raised header does not click on the press. It shows the section pressed only while the
    // mouse stays over it.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(250, 8), 600);
    EXPECT_EQ(sortColumn, -1);
    EXPECT_TRUE(grid.IsHeaderPressed(grid.Header().Sections()[6]));
    QTest::mouseMove(viewport, QPoint(250, 100));
    EXPECT_FALSE(grid.IsHeaderPressed(grid.Header().Sections()[6]));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_EQ(sortColumn, -1);
    // A press and release both inside column 6, at 210..290, fire the click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(250, 8), 600);
    EXPECT_EQ(sortColumn, 6);

    // No clicks without ColumnClick or AllowClick.
    sortColumn = -1;
    // Clearing either the column's AllowClick or the grid's ColumnClick stops header clicks.
    grid.Columns()[6].SetAllowClick(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(250, 8), 600);
    EXPECT_EQ(sortColumn, -1);
    grid.Columns()[6].SetAllowClick(true);
    grid.SetColumnClick(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(250, 8), 600);
    EXPECT_EQ(sortColumn, -1);
}

TEST(GridMouse, WheelMovesTheCursorWithGkMouseWheel)
{
    TInputGrid grid;
    grid.SetCursor({1, 3}, true, true);
    // A vertical angle delta of -120 is one notch toward the user, so it scrolls down.
    QWheelEvent down(QPointF(100, 100), grid.viewport()->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.viewport(), &down);
    // Without gkMouseWheel, the wheel leaves the cursor where it is. With it, one notch moves the
    // cursor down one row.
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 3}));
    grid.SetCursorKeys(gkArrows | gkMouse | gkMouseWheel);
    QCoreApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 4}));
}

TEST(GridScrolling, WindowBarActions)
{
    TTestGrid grid;
    grid.resize(300, 200);
    grid.show();
    grid.SetColumnWidths({100, 100, 100, 100});
    grid.Rows().SetCount(100);
    QScrollBar* bar = grid.verticalScrollBar();
    // Actions on the window's scroll bar update the grid's own scroll bar and the visible origin.
    // A single step is one row vertically and 8 pixels horizontally.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.VertScrollBar().Position(), 1);
    EXPECT_EQ(grid.VisOrigin().Row, 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid.VertScrollBar().Position(), 1 + grid.VertScrollBar().PageStep());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(grid.VertScrollBar().Position(), grid.VertScrollBar().MaxPosition());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(grid.VertScrollBar().Position(), 0);
    grid.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.HorzScrollBar().Position(), 8);

    // Without tracking the view waits for the release of the thumb.
    grid.VertScrollBar().SetTracking(false);
    bar->setSliderDown(true);
    bar->setSliderPosition(5000);
    EXPECT_EQ(grid.VertScrollBar().Position(), 0);
    bar->setSliderDown(false);
    EXPECT_EQ(grid.VertScrollBar().Position(), grid.VertScrollBar().ScaledToScrollPos(5000));
    grid.VertScrollBar().SetTracking(true);
    // With tracking on, the position follows the thumb while it is still held down.
    bar->setSliderDown(true);
    bar->setSliderPosition(0);
    EXPECT_EQ(grid.VertScrollBar().Position(), 0);
    bar->setSliderDown(false);
}

TEST(GridTips, ShownOnlyForCutTexts)
{
    TInputGrid grid;
    grid.SetShowCellTips(true);
    // Right alignment makes the tip line up with the cell's right edge.
    grid.Columns()[6].SetAlignment(taRightJustify);
    grid.Texts[{6, 2}] = "a text far too long for the column";
    grid.OnGetTipsText = [](TCustomGridView*, TGridCell, QString& v) { v = "[" + v + "]"; };
    // The lambda sends a tooltip event at the cell's centre and reports whether the tips window
    // ended up visible.
    auto help = [&](TGridCell cell) {
        const QPoint p = grid.CellCenter(cell);
        QHelpEvent event(QEvent::ToolTip, p, grid.viewport()->mapToGlobal(p));
        QCoreApplication::sendEvent(grid.viewport(), &event);
        return grid.TipsWindow() && grid.TipsWindow()->isVisible();
    };
    EXPECT_FALSE(help({6, 1})) << "the text fits";
    ASSERT_TRUE(help({6, 2}));
    TGridTipsWindow& tips = *grid.TipsWindow();
    // The text shown is the cell text after OnGetTipsText has changed it.
    EXPECT_EQ(tips.Text(), "[a text far too long for the column]");
    // The tip's right edge is one past the edit rectangle's right edge. The tip is wider than the
    // cell, so it grows leftwards.
    EXPECT_EQ(tips.TipsRect().Right, grid.GetEditRect({6, 2}).Right + 1) << "aligned to the cell's right edge";
    EXPECT_GT(tips.TipsRect().Width(), grid.GetCellRect({6, 2}).Width());
    EXPECT_EQ(
        tips.geometry().topLeft(), grid.viewport()->mapToGlobal(QPoint(tips.TipsRect().Left, tips.TipsRect().Top)));
    // A black frame around the info colour, the text inside.
    const QImage shot = tips.grab().toImage();
    // The outer pixels are the black frame, and just inside them is the info background colour.
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(1, 1), Rgb(clInfoBk));
    int dark = 0;
    // More than 50 dark pixels inside the frame show that text was drawn.
    for (int x = 2; x < shot.width() - 2; ++x)
        for (int y = 2; y < shot.height() - 2; ++y)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
    // Moving the mouse to a point away from column 6 hides the tip.
    QTest::mouseMove(grid.viewport(), QPoint(5, 190));
    EXPECT_FALSE(tips.isVisible()) << "leaving the cell hides the tips";
    // Either the owner's OnCellTips refusal or ShowCellTips being off stops the tip.
    grid.OnCellTips = [](TCustomGridView*, TGridCell, bool& allow) { allow = false; };
    EXPECT_FALSE(help({6, 2}));
    grid.OnCellTips = nullptr;
    grid.SetShowCellTips(false);
    EXPECT_FALSE(help({6, 2}));
}

TEST(GridRandomInput, CursorStaysValidWhileTheOwnerChangesRows)
{
    TInputGrid grid;
    grid.SetAllowEdit(true);
    grid.SetCursorKeys(gkArrows | gkTabs | gkMouse | gkMouseMove | gkReturn | gkMouseWheel);
    grid.SetShowCellTips(true);
    grid.Columns()[6].SetEditStyle(gePickList);
    grid.Columns()[6].SetPickList({"a", "b", "c"});
    grid.SetCheckBoxes(true);
    grid.Columns()[1].SetCheckKind(gcCheckBox);
    // GRID_RANDOM_SEED runs another sequence.
    std::mt19937 rng(
        qEnvironmentVariableIsSet("GRID_RANDOM_SEED") ? qEnvironmentVariableIntValue("GRID_RANDOM_SEED") : 27);
    // chance(p) is true for about p percent of draws, using one rng value per call.
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    // The owner changes the row count from inside its events.
    grid.OnChange = [&](TCustomGridView* g, TGridCell, bool) {
        if (chance(5))
            g->Rows().SetCount(int(rng() % 40));
    };
    grid.OnSetEditText = [&](TCustomGridView* g, TGridCell, QString&) {
        if (chance(20))
            g->Rows().SetCount(int(rng() % 40));
    };
    grid.OnCheckClick = [&](TCustomGridView* g, TGridCell) { g->Rows().SetCount(int(rng() % 3)); };
    grid.OnHeaderClick = [&](TCustomGridView* g, TGridHeaderSection*) { g->Rows().SetCount(int(rng() % 60)); };
    // ... and the columns while one is being resized.
    grid.OnColumnResizing = [&](TCustomGridView* g, int32_t, int32_t&) {
        if (chance(3))
            g->Columns().Delete(g->Columns().Count() - 1);
        else if (chance(3) && g->Columns().Count() < 9)
            g->Columns().Add().SetWidth(int(rng() % 90));
    };

    int editing = 0, lists = 0, resizes = 0, emptied = 0;
    grid.OnColumnResize = [&](TCustomGridView*, int32_t, int32_t&) { ++resizes; };
    const int keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown,
        Qt::Key_Home, Qt::Key_End, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_A, Qt::Key_Delete,
        Qt::Key_Backspace};
    for (int i = 0; i < 10000; ++i) {
        // Keys go to the editor while it is visible, and to the open pick list if there is one.
        // Otherwise they go to the grid.
        QWidget* target = grid.Editing() && grid.Edit()->isVisible() ? static_cast<QWidget*>(grid.Edit()) : &grid;
        if (grid.Edit() && grid.Edit()->ListVisible())
            target = grid.Edit()->ActiveList();
        const QPoint p(int(rng() % 400), int(rng() % 200));
        // Kinds 0..2 send keys, 3 clicks, 4 drags or double-clicks, and 5 sends a wheel event
        // followed by a tooltip event.
        const int what = int(rng() % 6);
        if (qEnvironmentVariableIsSet("GRID_RANDOM_TRACE"))
            fprintf(stderr, "%d: %d rows %d focus %d,%d\n", i, what, grid.Rows().Count(), grid.CellFocused().Col,
                grid.CellFocused().Row);
        switch (what) {
        case 0:
        case 1:
        case 2: {
            const Qt::KeyboardModifiers mods =
                chance(15) ? Qt::ControlModifier : (chance(10) ? Qt::AltModifier : Qt::NoModifier);
            // A quarter of the key events sent to the editor are Alt+Down, which opens its list.
            if (target == grid.Edit() && chance(25))
                QTest::keyClick(target, Qt::Key_Down, Qt::AltModifier); // open the list
            else
                QTest::keyClick(target, Qt::Key(keys[rng() % std::size(keys)]), mods);
            break;
        }
        case 3: QTest::mouseClick(grid.viewport(), chance(80) ? Qt::LeftButton : Qt::RightButton, {}, p); break;
        case 4:
            if (chance(50)) {
                QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, p);
                QTest::mouseMove(grid.viewport(), QPoint(int(rng() % 400), int(rng() % 200)));
                QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(int(rng() % 400), int(rng() % 200)));
            } else {
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, p);
            }
            break;
        default: {
            QWheelEvent wheel(QPointF(p), grid.viewport()->mapToGlobal(p), QPoint(), QPoint(0, chance(50) ? 120 : -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(grid.viewport(), &wheel);
            QHelpEvent help(QEvent::ToolTip, p, grid.viewport()->mapToGlobal(p));
            QCoreApplication::sendEvent(grid.viewport(), &help);
            break;
        }
        }
        // Whenever some cell can take the cursor, the cursor is on such a cell.
        const bool anyCell = grid.IsCellAcceptCursor(grid.GetCursorCell(grid.CellFocused(), 11));
        if (anyCell) {
            ASSERT_TRUE(grid.IsCellValid(grid.CellFocused()))
                << "event " << i << ": cell " << grid.CellFocused().Col << "," << grid.CellFocused().Row << " of "
                << grid.Rows().Count() << " rows";
            ASSERT_TRUE(grid.IsCellAcceptCursor(grid.CellFocused())) << "event " << i;
        } else if (grid.Rows().Count() == 0) {
            ASSERT_FALSE(grid.CellSelected()) << "event " << i;
        }
        if (grid.Editing()) {
            ASSERT_TRUE(grid.IsCellValid(grid.EditCell())) << "event " << i;
        }
        editing += grid.Editing();
        lists += grid.Edit() && grid.Edit()->ListVisible();
        emptied += grid.Rows().Count() == 0;
        // Every 500 events the grid is painted, so paint code also runs on the changed row and
        // column counts.
        if (i % 500 == 0)
            grid.Render();
        // Refilling an emptied grid and keeping at least 4 columns stops the run from getting
        // stuck in an empty state.
        if (grid.Rows().Count() == 0 && chance(30))
            grid.Rows().SetCount(30);
        if (grid.Columns().Count() < 4)
            grid.Columns().Add().SetWidth(60);
    }
    // The run went through editing, open lists, resizing and an empty grid.
    if (qEnvironmentVariableIsSet("GRID_RANDOM_SEED"))
        return;
    EXPECT_GT(editing, 100);
    EXPECT_GT(lists, 5);
    EXPECT_GT(resizes, 5);
    EXPECT_GT(emptied, 5);
}

TEST(GridEvents, NoExceptionLeavesAnEventHandler)
{
    std::vector<QString> reported;
    // Messages passed to the error handler are collected here. The guard removes the handler when
    // the test ends.
    TUserFeedback::SetErrorHandler([&](const QString& message) { reported.push_back(message); });
    TScopeGuard reset([] { TUserFeedback::SetErrorHandler(nullptr); });
    TInputGrid grid;
    grid.SetCursor({1, 3}, true, true);
    // The exception thrown in OnChange is reported through the error handler, and the key press
    // still moves the cursor.
    grid.OnChange = [](TCustomGridView*, TGridCell, bool) { throw EInvalidOperation("ошибка владельца"); };
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "ошибка владельца");
    EXPECT_EQ(grid.CellFocused(), (TGridCell{1, 4})) << "the move itself was made";
    // A mouse move fires OnChange again, so a second message is reported.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCenter({4, 6}));
    EXPECT_EQ(reported.size(), 2u);
    grid.OnChange = nullptr;
    grid.OnGetCellText = [](TCustomGridView*, TGridCell, QString&) { throw std::runtime_error("нет текста"); };
    // Painting calls the throwing text handler, possibly once per cell, so at least one more
    // message is expected.
    grid.repaint();
    EXPECT_GE(reported.size(), 3u);
    EXPECT_EQ(reported.back(), "нет текста");
}

TEST(GridEditing, ScreenshotOfAnOpenEditor)
{
    TInputGrid grid;
    grid.SetAllowEdit(true);
    grid.Columns()[6].SetEditStyle(gePickList);
    // Column 4 is made editable with an ellipsis button, so the second shot shows the button. The
    // first shot shows the pick-list editor in column 6.
    grid.Columns()[4].SetReadOnly(false);
    grid.Columns()[4].SetEditStyle(geEllipsis);
    grid.SetCursor({6, 2}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    const QImage first = grid.grab().toImage();
    grid.SetCursor({4, 4}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    const QImage second = grid.grab().toImage();
    // The two grabs are stacked vertically into one image, saved in a screenshots folder next to
    // the test executable.
    QImage both(first.width(), first.height() * 2, QImage::Format_RGB32);
    QPainter p(&both);
    p.drawImage(0, 0, first);
    p.drawImage(0, first.height(), second);
    p.end();
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(both.save(dir + "/grid_editor.png", "PNG"));
    // The editor lies inside the cell, less the grid lines.
    const TRect edit = grid.GetEditRect({4, 4});
    // The editor widget's geometry equals the edit rectangle, which is the cell less its grid
    // lines.
    EXPECT_EQ(grid.Edit()->geometry(), QRect(edit.Left, edit.Top, edit.Width(), edit.Height()));
}
