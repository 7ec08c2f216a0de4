/*
 * Tests for the grid model: cell helpers, header section trees, columns, rows, the fixed part and
 * the scroll bars. Header checks build a section tree in an ownerless scratch header, hand it to a
 * grid with SetSections, then compare Outline strings against the expected captions and widths.
 * Many header checks depend on whether the header is synchronised with the grid's columns:
 * assigning sections turns synchronisation off, and SetSynchronized, SetAutoSynchronize or the end
 * of an update bracket rebuild the sections from the columns. Scroll bar checks work both on a
 * bare TGridScrollBar and through a shown grid's window scroll bar, which uses a 0..10000 scaled
 * range.
 */
#include "grid_test_util.h"

#include <QScrollBar>
#include <gtest/gtest.h>
#include <limits>

using namespace varnex;
using namespace varnex::test;

namespace {

// Section captions depth first, a parent followed by its sections in braces.
QString Outline(const TGridHeaderSections& sections)
{
    // Recursive; nested sections follow their parent in braces and siblings are joined by spaces,
    // e.g. "P:50{L0:50 L1:0} L2:70".
    QStringList parts;
    for (int i = 0; i < sections.Count(); ++i) {
        TGridHeaderSection& s = sections[i];
        QString part = QString("%1:%2").arg(s.Caption()).arg(s.Width());
        if (s.HasSections())
            part += "{" + Outline(s.Sections()) + "}";
        parts << part;
    }
    return parts.join(' ');
}

// Returns the new section so callers can add children to it; width 64 matches the column default
// checked in GridColumn.WidthLimits.
TGridHeaderSection& AddSection(TGridHeaderSections& sections, const QString& caption, int width = 64)
{
    TGridHeaderSection& s = sections.Add();
    s.SetCaption(caption);
    s.SetWidth(width);
    return s;
}

// Gives grid the header P{L0, L1}, L2 and lets it follow the columns.
void TwoLevelHeader(TTestGrid& grid)
{
    // The tree is built in an ownerless header first because assigning sections to the grid's
    // header ends synchronisation, so SetSynchronized must come after SetSections.
    TCustomGridHeader scratch(nullptr);
    TGridHeaderSection& p = AddSection(scratch.Sections(), "P");
    AddSection(p.Sections(), "L0");
    AddSection(p.Sections(), "L1");
    AddSection(scratch.Sections(), "L2");
    grid.Header().SetSections(scratch.Sections());
    grid.Header().SetSynchronized(true);
}

} // namespace

// A cell is empty when either coordinate is negative, and equality depends on argument order, so
// (2,5) differs from (5,2).
TEST(GridCell, EmptyAndEqual)
{
    EXPECT_TRUE(IsCellEmpty(TGridCell{}));
    EXPECT_TRUE(IsCellEmpty(GridCell(3, -1)));
    EXPECT_TRUE(IsCellEmpty(GridCell(-1, 3)));
    EXPECT_FALSE(IsCellEmpty(GridCell(0, 0)));
    EXPECT_TRUE(IsCellEqual(GridCell(2, 5), GridCell(2, 5)));
    EXPECT_FALSE(IsCellEqual(GridCell(2, 5), GridCell(5, 2)));
}

// Tree A{A1, A2{A21, A22}}, B has levels 0..2, so the height is 3 section heights: 3 * 17 = 51 by
// default, and 3 * 20 = 60 after the change; negative heights clamp to 0.
TEST(GridHeader, LevelsHeightAndLeafNumbering)
{
    TCustomGridHeader header(nullptr);
    TGridHeaderSection& a = AddSection(header.Sections(), "A");
    TGridHeaderSection& a1 = AddSection(a.Sections(), "A1");
    TGridHeaderSection& a2 = AddSection(a.Sections(), "A2");
    TGridHeaderSection& a21 = AddSection(a2.Sections(), "A21");
    TGridHeaderSection& a22 = AddSection(a2.Sections(), "A22");
    TGridHeaderSection& b = AddSection(header.Sections(), "B");

    EXPECT_EQ(header.MaxLevel(), 2);
    EXPECT_EQ(header.Height(), 3 * 17);
    header.SetSectionHeight(-5);
    EXPECT_EQ(header.SectionHeight(), 0);
    header.SetSectionHeight(20);
    EXPECT_EQ(header.Height(), 60);

    // Leaves are numbered depth first (A1=0, A21=1, A22=2, B=3); a parent takes its last leaf's
    // index, so A2 and A both report 2.
    struct Case {
        TGridHeaderSection* section;
        int index;
        int level;
    } cases[] = {{&a1, 0, 1}, {&a21, 1, 2}, {&a22, 2, 2}, {&b, 3, 0}, {&a2, 2, 1}, {&a, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.section->ColumnIndex(), c.index) << c.section->Caption().toStdString();
        EXPECT_EQ(c.section->Level(), c.level) << c.section->Caption().toStdString();
    }
    // FindSection looks up a leaf by column index; 4 is past the last leaf and yields nullptr.
    EXPECT_EQ(header.FindSection(1), &a21);
    EXPECT_EQ(header.FindSection(4), nullptr);

    TCustomGridHeader flat(nullptr);
    EXPECT_EQ(flat.Height(), 17) << "a header without sections is one level high";
}

TEST(GridHeader, SectionWidthRule)
{
    // Columns 50, 60, 70 with column 1 hidden; leaves L3, Q1 and Q2 lie beyond the three columns
    // and so keep their own widths.
    TTestGrid grid;
    grid.SetColumnWidths({50, 60, 70});
    grid.Columns()[1].SetVisible(false);
    TCustomGridHeader scratch(nullptr);
    TGridHeaderSection& p = AddSection(scratch.Sections(), "P");
    AddSection(p.Sections(), "L0", 11);
    AddSection(p.Sections(), "L1", 12);
    AddSection(scratch.Sections(), "L2", 13);
    AddSection(scratch.Sections(), "L3", 40);
    TGridHeaderSection& q = AddSection(scratch.Sections(), "Q");
    AddSection(q.Sections(), "Q1", 30);
    AddSection(q.Sections(), "Q2", 20);
    grid.Header().SetSections(scratch.Sections());
    EXPECT_FALSE(grid.Header().Synchronized()) << "assigning sections ends synchronisation";

    // A parent is the sum of its leaves: P = 50 + 0 = 50, Q = 30 + 20 = 50.
    TGridHeaderSections& s = grid.Header().Sections();
    // Leaves over columns read the column (0 while hidden), the others their own width.
    EXPECT_EQ(Outline(s), "P:50{L0:50 L1:0} L2:70 L3:40 Q:50{Q1:30 Q2:20}");

    // A parent beyond the columns passes a new width on to its last section.
    s[3].SetWidth(70);
    // Raising Q from 50 to 70 adds the 20 to its last section: Q2 goes 20 -> 40, Q1 stays 30.
    EXPECT_EQ(Outline(s[3].Sections()), "Q1:30 Q2:40");
    s[3].SetWidth(-1);
    EXPECT_EQ(s[3].Width(), 70) << "a negative width is ignored";
    // s[2] is L3, beyond the columns, so its own width changes; s[1] is L2 over column 2 and stays
    // 70.
    s[2].SetWidth(45);
    EXPECT_EQ(s[2].Width(), 45);
    EXPECT_EQ(grid.Header().FindSection(2)->Width(), 70) << "a leaf over a column keeps reading the column";
}

TEST(GridHeader, SynchronisationFollowsTheColumns)
{
    TTestGrid grid;
    // A synchronised header over a grid with no columns has no sections.
    EXPECT_EQ(grid.Header().Sections().Count(), 0) << "no columns, no sections";
    // Inside the bracket the header does not follow; EndUpdate builds all three sections, with
    // caption, width and alignment each.
    grid.Columns().BeginUpdate();
    const TAlignment alignments[] = {taLeftJustify, taRightJustify, taCenter};
    for (int i = 0; i < 3; ++i) {
        TCustomGridColumn& c = grid.Columns().Add();
        c.SetCaption(QString("c%1").arg(i));
        c.SetWidth(50 + 10 * i);
        c.SetAlignment(alignments[i]);
    }
    grid.Columns().EndUpdate();
    TGridHeaderSections& s = grid.Header().Sections();
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(Outline(s), "c0:50 c1:60 c2:70");
    EXPECT_EQ(s[1].Alignment(), taRightJustify);
    EXPECT_EQ(s[2].Alignment(), taCenter);

    // Columns added later: sections with widths only.
    grid.Columns().Add().SetCaption("c3");
    // Outside full synchronising a new column only brings a width, hence the empty caption in
    // ":64".
    EXPECT_EQ(Outline(s), "c0:50 c1:60 c2:70 :64");
    // Full synchronising copies captions and alignments once synchronised again.
    grid.Header().SetFullSynchronizing(true);
    EXPECT_FALSE(grid.Header().Synchronized());
    grid.Columns()[0].SetCaption("new");
    grid.Header().SetSynchronized(true);
    EXPECT_EQ(Outline(s), "new:50 c1:60 c2:70 c3:64");
    // A width change reaches the section.
    grid.Columns()[1].SetWidth(33);
    EXPECT_EQ(s[1].Width(), 33);
    EXPECT_EQ(s[1].StoredWidth(), 33);
}

TEST(GridHeader, DeletedColumnsTakeTheirLeavesFromTheRight)
{
    TTestGrid grid;
    grid.SetColumnWidths({50, 60, 70});
    TwoLevelHeader(grid);
    TGridHeaderSections& s = grid.Header().Sections();
    // P spans columns 0 and 1: 50 + 60 = 110.
    EXPECT_EQ(Outline(s), "P:110{L0:50 L1:60} L2:70");
    grid.Columns().Delete(2);
    EXPECT_EQ(Outline(s), "P:110{L0:50 L1:60}");
    // Removing column 1 drops leaf L1, and P shrinks to its remaining leaf's 50; the last deletion
    // removes P as well.
    grid.Columns().Delete(1);
    EXPECT_EQ(Outline(s), "P:50{L0:50}") << "the parent stays while it has leaves";
    grid.Columns().Delete(0);
    EXPECT_EQ(s.Count(), 0);
}

TEST(GridHeader, AutoSynchronizeAndLoading)
{
    TTestGrid grid;
    grid.SetColumnWidths({50, 60});
    TCustomGridHeader scratch(nullptr);
    AddSection(scratch.Sections(), "only", 10);
    grid.Header().SetSections(scratch.Sections());
    grid.Columns().Add();
    // Sections assigned by hand turn synchronisation off, so a new column leaves the single
    // section alone.
    EXPECT_EQ(grid.Header().Sections().Count(), 1) << "an unsynchronised header keeps its sections";
    // Switching AutoSynchronize off and on resynchronises, giving one section for each of the
    // three columns.
    grid.Header().SetAutoSynchronize(false);
    grid.Header().SetAutoSynchronize(true);
    EXPECT_TRUE(grid.Header().Synchronized());
    EXPECT_EQ(grid.Header().Sections().Count(), 3);

    // The grid's update bracket holds back synchronisation; EndUpdate catches up to all five
    // columns.
    grid.BeginUpdate();
    grid.Columns().Add();
    grid.Columns().Add();
    EXPECT_EQ(grid.Header().Sections().Count(), 3) << "nothing follows while loading";
    grid.EndUpdate();
    EXPECT_EQ(grid.Header().Sections().Count(), 5);
}

TEST(GridHeader, SectionRectanglesOfATwoLevelHeader)
{
    TTestGrid grid;
    grid.Place(300, 100);
    grid.SetColumnWidths({50, 60, 70});
    TwoLevelHeader(grid);
    TGridHeaderSections& s = grid.Header().Sections();
    // Two levels of 17 make a 34 high header; P covers the top row over columns 0..110 and its
    // leaves the second row.
    EXPECT_EQ(s[0].BoundsRect(), Rect(0, 0, 110, 17));
    EXPECT_EQ(s[0].Sections()[0].BoundsRect(), Rect(0, 17, 50, 34));
    EXPECT_EQ(s[0].Sections()[1].BoundsRect(), Rect(50, 17, 110, 34));
    EXPECT_EQ(s[1].BoundsRect(), Rect(110, 0, 180, 34)) << "a leaf reaches the bottom of the header";
    // The header rectangle spans the whole placed width of 300 and the two section rows.
    EXPECT_EQ(grid.GetHeaderRect(), Rect(0, 0, 300, 34));
}

TEST(GridColumn, WidthLimits)
{
    TGridColumns columns(nullptr);
    TCustomGridColumn& c = columns.Add();
    EXPECT_EQ(c.Width(), 64);
    // MaxWidth is capped at 10000; lowering it to 100 leaves width 64 because 64 already fits.
    c.SetMaxWidth(20000);
    EXPECT_EQ(c.MaxWidth(), 10000);
    c.SetMaxWidth(100);
    EXPECT_EQ(c.Width(), 64);
    // MinWidth 200 is clamped to MaxWidth 100, and the width is pushed up to the new minimum of
    // 100.
    c.SetMinWidth(200);
    EXPECT_EQ(c.MinWidth(), 100) << "MinWidth never passes MaxWidth";
    EXPECT_EQ(c.Width(), 100) << "the limits re-apply the width";
    c.SetMinWidth(-5);
    EXPECT_EQ(c.MinWidth(), 0);
    // With MaxWidth 0 the width is forced down to 0; MaxWidth is raised again before setting 300.
    c.SetMaxWidth(-5);
    EXPECT_EQ(c.MaxWidth(), 0);
    EXPECT_EQ(c.Width(), 0);
    c.SetMaxWidth(10000);
    c.SetWidth(300);
    // A hidden column reports width 0 while DefWidth keeps the requested 300 for when it shows
    // again.
    c.SetVisible(false);
    EXPECT_EQ(c.Width(), 0);
    EXPECT_EQ(c.DefWidth(), 300);
    c.SetVisible(true);
    EXPECT_EQ(c.Width(), 300);
    // EditAlignment stays left justified unless AlignEdit is set, and then follows Alignment.
    c.SetAlignEdit(false);
    c.SetAlignment(taRightJustify);
    EXPECT_EQ(c.EditAlignment(), taLeftJustify);
    c.SetAlignEdit(true);
    EXPECT_EQ(c.EditAlignment(), taRightJustify);
}

TEST(GridColumn, AssignCopiesEveryField)
{
    TGridColumns columns(nullptr);
    TCustomGridColumn& source = columns.Add();
    source.SetCaption("Caption");
    // Limits are set before the width so 123 falls inside 10..500 and is not clamped.
    source.SetMinWidth(10);
    source.SetMaxWidth(500);
    source.SetWidth(123);
    source.SetFixedSize(true);
    source.SetMaxLength(7);
    source.SetAlignment(taCenter);
    source.SetReadOnly(true);
    source.SetEditStyle(gePickList);
    source.SetEditMask("999");
    source.SetCheckKind(gcRadioButton);
    source.SetWantReturns(true);
    source.SetWordWrap(true);
    source.SetTabStop(false);
    source.SetVisible(false);
    source.SetPickList({"a", "b"});
    source.SetTag(42);
    source.SetAllowClick(false);

    TCustomGridColumn& copy = columns.Add();
    copy.Assign(source);
    EXPECT_EQ(copy.Caption(), "Caption");
    // DefWidth is checked because the copy is hidden, so Width would read 0.
    EXPECT_EQ(copy.DefWidth(), 123);
    EXPECT_EQ(copy.MinWidth(), 10);
    EXPECT_EQ(copy.MaxWidth(), 500);
    EXPECT_TRUE(copy.FixedSize());
    EXPECT_EQ(copy.MaxLength(), 7);
    EXPECT_EQ(copy.Alignment(), taCenter);
    EXPECT_TRUE(copy.ReadOnly());
    EXPECT_EQ(copy.EditStyle(), gePickList);
    EXPECT_EQ(copy.EditMask(), "999");
    EXPECT_EQ(copy.CheckKind(), gcRadioButton);
    EXPECT_TRUE(copy.WantReturns());
    EXPECT_TRUE(copy.WordWrap());
    EXPECT_FALSE(copy.TabStop());
    EXPECT_FALSE(copy.Visible());
    EXPECT_EQ(copy.PickList(), QStringList({"a", "b"}));
    EXPECT_EQ(copy.Tag(), 42);
    EXPECT_FALSE(copy.AllowClick());
}

TEST(GridRows, CountLimitFollowsTheHeight)
{
    TGridRows rows(nullptr);
    // MaxCount is 2147483645 / Height - 2; with the default height 17 that is 126322567 - 2 =
    // 126322565.
    EXPECT_EQ(rows.MaxCount(), 2147483645 / 17 - 2);
    rows.SetCount(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(rows.Count(), 2147483645 / 17 - 2);
    // With height 1000 the limit drops to 2147483 - 2 = 2147481 and the existing count is cut down
    // to it.
    rows.SetHeight(1000);
    EXPECT_EQ(rows.Count(), 2147483645 / 1000 - 2) << "a height change re-clamps the count";
    // Height 0 skips the division, leaving the limit at 2147483645.
    rows.SetHeight(0);
    EXPECT_EQ(rows.MaxCount(), 2147483645);
    rows.SetCount(-3);
    EXPECT_EQ(rows.Count(), 0);
    rows.SetHeight(-4);
    EXPECT_EQ(rows.Height(), 0);
}

TEST(GridRows, AutoHeight)
{
    // A 6 pixel font keeps the text term small, so the check box and image heights can decide the
    // result; the expectations take the max of both terms.
    QFont small("DejaVu Sans");
    small.setPixelSize(6);
    const int smallText = QFontMetrics(small).height();
    const int pinnedText = QFontMetrics(GridTestFont()).height();
    TImageList images(20, 20);

    // Expected heights: text alone gives text height + 4; check boxes give 16 plus 1 with grid
    // lines, 0 without, and 3 with raised fixed columns and lines; 20 pixel images give 20 + 1 +
    // 1.
    struct Case {
        const char* name;
        bool smallFont;
        bool checkBoxes;
        bool useImages;
        int fixedCount;
        bool fixedFlat;
        bool gridLines;
        int expected;
    } cases[] = {
        {"text", false, false, false, 0, true, true, pinnedText + 4},
        {"check, lines", true, true, false, 0, true, true, std::max(smallText + 4, 16 + 1)},
        {"check, no lines", true, true, false, 0, true, false, std::max(smallText + 4, 16)},
        {"check, raised fixed", true, true, false, 1, false, true, std::max(smallText + 4, 16 + 3)},
        {"image, lines", true, false, true, 0, true, true, std::max(smallText + 4, 20 + 1 + 1)},
        {"image, flat fixed", true, false, true, 1, true, true, std::max(smallText + 4, 20 + 1 + 1)},
    };
    // A fresh grid each case keeps settings from leaking between cases.
    for (const Case& c : cases) {
        TTestGrid grid;
        if (c.smallFont)
            grid.SetGridFont(small);
        grid.SetColumnWidths({40, 40});
        grid.Fixed().SetFlat(c.fixedFlat);
        grid.Fixed().SetCount(c.fixedCount);
        grid.SetCheckBoxes(c.checkBoxes);
        if (c.useImages)
            grid.SetImages(&images);
        grid.SetGridLines(c.gridLines);
        grid.Rows().SetAutoHeight(true);
        EXPECT_EQ(grid.Rows().Height(), c.expected) << c.name;
    }
}

TEST(GridFixed, CountIsClampedToTheColumns)
{
    TTestGrid grid;
    // The requested count is kept and clamped to the column count minus one: 0 with no or one
    // column, 3 of 5, then 9 becomes 4; negatives become 0.
    grid.Fixed().SetCount(3);
    EXPECT_EQ(grid.Fixed().Count(), 0) << "no columns";
    grid.SetColumnWidths({10});
    EXPECT_EQ(grid.Fixed().Count(), 0) << "one column cannot be fixed";
    grid.SetColumnWidths({10, 10, 10, 10, 10});
    EXPECT_EQ(grid.Fixed().Count(), 3) << "the count asked for comes back with the columns";
    grid.Fixed().SetCount(-2);
    EXPECT_EQ(grid.Fixed().Count(), 0);
    grid.Fixed().SetCount(9);
    EXPECT_EQ(grid.Fixed().Count(), 4);
}

TEST(GridFixed, FlatStateIsSharedWithTheHeader)
{
    TTestGrid grid;
    // Flat is one shared setting: setting it on either the fixed part or the header changes both.
    EXPECT_TRUE(grid.Header().Flat());
    EXPECT_TRUE(grid.Fixed().Flat());
    grid.Fixed().SetFlat(false);
    EXPECT_FALSE(grid.Header().Flat()) << "a raised fixed part makes the header raised";
    grid.Header().SetFlat(true);
    EXPECT_TRUE(grid.Fixed().Flat()) << "a flat header makes the fixed part flat";
    grid.Header().SetColor(clRed);
    // GridColor makes the header read the grid colour (clWindow, then yellow); setting the
    // header's own colour turns GridColor off.
    grid.Header().SetGridColor(true);
    EXPECT_EQ(grid.Header().Color(), clWindow) << "GridColor takes the grid's colour";
    grid.SetColor(clYellow);
    EXPECT_EQ(grid.Header().Color(), clYellow);
    grid.Header().SetColor(clRed);
    EXPECT_FALSE(grid.Header().GridColor());
    QFont big = GridTestFont();
    big.setPixelSize(20);
    // Giving the fixed part a font of its own clears GridFont, so a later grid font change skips
    // it but reaches the header (11 pixels).
    grid.Fixed().SetFont(big);
    EXPECT_FALSE(grid.Fixed().GridFont());
    grid.SetGridFont(GridTestFont());
    EXPECT_EQ(grid.Fixed().Font().pixelSize(), 20) << "a font of its own stays";
    EXPECT_EQ(grid.Header().Font().pixelSize(), 11) << "the header follows the grid font";
}

TEST(GridScrollBar, ParametersAndPositionClamp)
{
    TGridScrollBar bar(nullptr, sbVertical);
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    // Parameters are min, max, line step, page step; Max below Min is raised to Min and negative
    // steps become 0; OnChange fires only when a value actually changes.
    bar.SetParams(5, 3, -1, -2);
    EXPECT_EQ(bar.Min(), 5);
    EXPECT_EQ(bar.Max(), 5) << "Max is raised to Min";
    EXPECT_EQ(bar.LineStep(), 0);
    EXPECT_EQ(bar.PageStep(), 0);
    EXPECT_EQ(changes, 1);
    bar.SetParams(5, 3, 0, 0);
    EXPECT_EQ(changes, 1) << "nothing differs, nothing happens";

    // Positions stay in Min..(Max - PageStep), also when Min is not 0.
    bar.SetParams(10, 100, 1, 20);
    // Positions range over Min..Max - PageStep: 10..80 here.
    bar.SetPosition(1000);
    EXPECT_EQ(bar.Position(), 80);
    bar.SetPosition(-1000);
    EXPECT_EQ(bar.Position(), 10);
    bar.SetPosition(50);
    // Range 10..20 pulls 50 down to 20; in 10..15 with page 20, Max - PageStep = -5 is below Min,
    // so Min wins.
    bar.SetParams(10, 40, 1, 20);
    EXPECT_EQ(bar.Position(), 20) << "new parameters clamp the position";
    bar.SetParams(10, 15, 1, 20);
    EXPECT_EQ(bar.Position(), 10) << "a page larger than the range leaves the position at Min";

    // The scroll notification may move the position; it is clamped again.
    bar.SetParams(0, 100, 1, 10);
    // OnScroll receives the position by reference; 5 + 1000 is clamped again to 100 - 10 = 90.
    bar.OnScroll = [](TScrollCode, int32_t& position) { position += 1000; };
    bar.SetPosition(5);
    EXPECT_EQ(bar.Position(), 90);
}

TEST(GridScrollBar, ScaledPositions)
{
    TGridScrollBar bar(nullptr, sbHorizontal);
    // Min = Max scales to 0 instead of dividing by a zero range.
    bar.SetParams(7, 7, 1, 0);
    EXPECT_EQ(bar.ScrollPosToScaled(7), 0) << "Min = Max";
    // Positions map to 0..10000 relative to Min, rounded to nearest: 1 of 3 gives 3333, 2 of 3
    // gives 6667, 175 in 100..200 gives 7500; the -2000000000..2000000000 range exceeds int32 and
    // still maps 0 to 5000.
    struct Case {
        int32_t min, max, position, scaled;
    } cases[] = {
        {0, 100, 50, 5000},
        {0, 3, 1, 3333},
        {0, 3, 2, 6667},
        {-2000000000, 2000000000, 0, 5000},
        {0, 2147483000, 2147483000, 10000},
        {100, 200, 175, 7500},
    };
    for (const Case& c : cases) {
        bar.SetParams(c.min, c.max, 1, 0);
        EXPECT_EQ(bar.ScrollPosToScaled(c.position), c.scaled) << c.min << ".." << c.max << " at " << c.position;
        const int32_t back = bar.ScaledToScrollPos(c.scaled);
        // One scaled step covers (max - min) / 10000 positions, plus 1 for rounding; e.g. 0..100
        // allows 1, and the widest case 400001.
        const int64_t tolerance = (int64_t(c.max) - c.min) / 10000 + 1;
        EXPECT_LE(std::abs(int64_t(back) - c.position), tolerance) << c.min << ".." << c.max;
    }
}

TEST(GridScrollBar, WindowBarFollowsOutsideUpdateBrackets)
{
    TTestGrid grid;
    // The grid is sized and shown so its window scroll bar gets a real range from 1000 rows.
    grid.resize(200, 120);
    grid.show();
    grid.SetColumnWidths({50});
    QScrollBar* window = grid.verticalScrollBar();
    grid.Rows().SetCount(1000);
    const int rangeBefore = window->maximum();
    EXPECT_GT(rangeBefore, 0);
    TGridScrollBar& bar = grid.VertScrollBar();
    // Inside the scroll bar's update bracket the window bar is not touched; EndUpdate pushes the
    // scaled position.
    bar.BeginUpdate();
    bar.SetPosition(500);
    EXPECT_EQ(window->value(), 0) << "the window bar waits for the end of the bracket";
    bar.EndUpdate();
    EXPECT_EQ(window->value(), bar.ScrollPosToScaled(500));
    // The window bar runs in scaled units, so its maximum is 10000 minus the scaled page step.
    EXPECT_EQ(window->maximum(), 10000 - bar.ScrollPosToScaled(bar.PageStep()));
    // With no rows the window bar gets no range and is disabled.
    grid.Rows().SetCount(0);
    EXPECT_EQ(window->maximum(), 0);
    EXPECT_FALSE(window->isEnabled());
}
