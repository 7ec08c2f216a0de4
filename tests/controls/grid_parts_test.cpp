/*
 * Checks how a grid class hierarchy picks and sets up its parts. Each factory override in the most
 * derived class decides that part's type, and InitParts overrides chain through their base calls,
 * so defaults apply base first and later ones overwrite earlier ones. Both grids append their
 * factory and init calls to a vector the test owns, so the order can be compared. The test expects
 * no part during construction and expects parts to be made once, on first use by a layout query,
 * Place or rendering.
 */
#include "controls/grid_edit.h"
#include "grid_test_util.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace varnex;
using namespace varnex::test;

namespace {

// Parts that say which grid class made them.
struct TMarkedColumn : TGridColumn {
    using TGridColumn::TGridColumn;
};
struct TMarkedRows : TGridRows {
    using TGridRows::TGridRows;
};
struct TMarkedHeader : TGridHeader {
    using TGridHeader::TGridHeader;
};
struct TMarkedFixed : TGridFixed {
    using TGridFixed::TGridFixed;
};
struct TMarkedScrollBar : TGridScrollBar {
    using TGridScrollBar::TGridScrollBar;
};
struct TMarkedEdit : TGridEdit {
    using TGridEdit::TGridEdit;
};

// A derived grid that takes its own rows and columns and sets defaults on them.
class TMiddleGrid : public TTestGrid {
public:
    // Not owned; it must outlive the grid, since the overrides push to it whenever parts are made.
    std::vector<std::string>* Log = nullptr;
    explicit TMiddleGrid(std::vector<std::string>* log) : Log(log) {}

protected:
    std::unique_ptr<TCustomGridRows> CreateRows() override
    {
        Log->push_back("middle rows");
        return std::make_unique<TMarkedRows>(this);
    }
    std::unique_ptr<TCustomGridColumn> CreateColumn(TGridColumns* columns) override
    {
        return std::make_unique<TMarkedColumn>(columns);
    }
    // The base InitParts runs first, then two captioned columns, a row height of 20 and five rows.
    void InitParts() override
    {
        TTestGrid::InitParts();
        Log->push_back("middle init");
        Columns().Add().SetCaption("A");
        Columns().Add().SetCaption("B");
        Rows().SetHeight(20);
        Rows().SetCount(5);
    }
};

// A grid derived once more: its factories win over the middle class's, and
// its part defaults come after the middle class's.
class TLeafGrid : public TMiddleGrid {
public:
    explicit TLeafGrid(std::vector<std::string>* log) : TMiddleGrid(log) {}

protected:
    // Returns plain rows so the test can tell the leaf's factory from the middle class's marked
    // rows.
    std::unique_ptr<TCustomGridRows> CreateRows() override
    {
        Log->push_back("leaf rows");
        return std::make_unique<TGridRows>(this);
    }
    std::unique_ptr<TCustomGridHeader> CreateHeader() override { return std::make_unique<TMarkedHeader>(this); }
    std::unique_ptr<TCustomGridFixed> CreateFixed() override { return std::make_unique<TMarkedFixed>(this); }
    std::unique_ptr<TGridScrollBar> CreateScrollBar(TScrollBarKind kind) override
    {
        return std::make_unique<TMarkedScrollBar>(this, kind);
    }
    std::unique_ptr<TCustomGridEdit> CreateEdit() override { return std::make_unique<TMarkedEdit>(this); }
    // Calling the middle class first lets the height of 30 overwrite its 20.
    void InitParts() override
    {
        TMiddleGrid::InitParts();
        Log->push_back("leaf init");
        Rows().SetHeight(30);
    }
};

} // namespace

TEST(GridParts, TheMostDerivedGridChoosesEveryPart)
{
    std::vector<std::string> log;
    TLeafGrid grid(&log);
    EXPECT_TRUE(log.empty()) << "no part is made while the grid is being constructed";
    EXPECT_FALSE(grid.PartsCreated());

    grid.Place(200, 150);
    ASSERT_TRUE(grid.PartsCreated());
    // No "middle rows" entry appears because the leaf's CreateRows replaces the middle class's.
    EXPECT_EQ(log, (std::vector<std::string>{"leaf rows", "middle init", "leaf init"}));
    EXPECT_NE(dynamic_cast<TMarkedHeader*>(&grid.Header()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedFixed*>(&grid.Fixed()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedScrollBar*>(&grid.HorzScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedScrollBar*>(&grid.VertScrollBar()), nullptr);
    EXPECT_EQ(dynamic_cast<TMarkedRows*>(&grid.Rows()), nullptr) << "the leaf's rows, not the middle class's";
    ASSERT_EQ(grid.Columns().Count(), 2);
    EXPECT_NE(dynamic_cast<TMarkedColumn*>(&grid.Columns()[0]), nullptr) << "the middle class's column factory";

    // Laid out once with every default in place: the leaf's row height counts.
    EXPECT_EQ(grid.Rows().Height(), 30);
    EXPECT_EQ(grid.Header().Sections().Count(), 2);
    // The header sections follow the middle class's two columns, so the second one carries caption
    // "B".
    EXPECT_EQ(grid.Header().Sections()[1].Caption(), "B");
    EXPECT_EQ(grid.VisSize().Row, 5);
    EXPECT_EQ(grid.CellFocused(), GridCell(0, 0));

    grid.SetAllowEdit(true);
    // With editing on and AlwaysEdit set, the test expects an editor to exist, made by the leaf's
    // CreateEdit.
    grid.SetAlwaysEdit(true);
    ASSERT_NE(grid.Edit(), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedEdit*>(grid.Edit()), nullptr);
}

TEST(GridParts, PartsComeWithTheirFirstUseAndOnlyOnce)
{
    std::vector<std::string> log;
    TMiddleGrid grid(&log);
    // A question about the layout makes them.
    EXPECT_EQ(grid.Columns().Count(), 2);
    TGridColumns* columns = &grid.Columns();
    // A second CreateParts keeps the same columns object and adds no entry to the log.
    grid.CreateParts();
    EXPECT_EQ(&grid.Columns(), columns);
    EXPECT_EQ(log, (std::vector<std::string>{"middle rows", "middle init"}));

    // A painted grid that nobody asked before has them too.
    std::vector<std::string> log2;
    TMiddleGrid painted(&log2);
    painted.Place(120, 80);
    const QImage image = painted.Render();
    EXPECT_TRUE(painted.PartsCreated());
    EXPECT_EQ(painted.Rows().Count(), 5);
    EXPECT_FALSE(image.isNull());
}
