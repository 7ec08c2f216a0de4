/*
 * Tests the data-bound grid over a memory data set of five cable fields. They cover default
 * columns and layout, the row cursor following the active record, and appending and deleting from
 * keys. They also cover the vertical scroll bar with and without sequence numbers, the indicator
 * column, editing and posting, and how refused posts and failing field writes are reported. Each
 * test gets a fresh fixture whose members are the data set, the data source and the grid.
 * OpenAndBind fills the data set, opens it, places the grid and only then links the source. Some
 * tests record what the user would be shown through a FeedbackRecorder, or answer the delete
 * question through a handler.
 */
#include "controls/db_grid.h"
#include "platform/memory_data_set.h"
#include "platform/scope_guard.h"
#include "platform/user_messages.h"

#include "control_test_util.h"
#include "grid_test_util.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A memory data set that can refuse to keep a record, as a database refuses
// one that breaks a constraint.
class TRefusingDataSet : public TMemoryDataSet {
public:
    // Posts counts only the posts that get past the refusal, so a refused post leaves it
    // unchanged.
    bool RefusePost = false;
    int Posts = 0;

protected:
    void InternalPost(int record, const std::vector<QVariant>& values) override
    {
        if (RefusePost)
            throw EDatabaseError("violation of CHECK constraint on table \"TBLCABLE\"");
        ++Posts;
        TMemoryDataSet::InternalPost(record, values);
    }
};

// Types text into a widget one character at a time (any letters, not only ASCII).
void TypeText(QWidget* widget, const QString& text)
{
    // Each character goes as a press and a release with key code 0 and the character as text, so
    // the receiver works from the text alone.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The grid under test: it gets the test font at construction and makes MouseDown public.
class TTestDBGrid : public TDBGridView {
public:
    TTestDBGrid() { SetGridFont(GridTestFont()); }
    using TCustomDBGridView::MouseDown;

    // A viewport of exactly width x height (no frame, no horizontal bar).
    void Place(int width, int height)
    {
        SetBorderStyle(bsNone);
        HorzScrollBar().SetVisible(false);
        resize(width, height);
        show();
    }
};

// Five fields of a cable catalogue and some records, open, under a grid.
struct DBGridFixture : ::testing::Test {
    static void SetUpTestSuite() { PinLook(); }

    // Record i holds key i, section i * 2.5 and length i * 100, so record 3 has section 7.5 and
    // length 300.
    void Fill(int records)
    {
        data.AddFieldDef("KEY1", ftInteger);
        data.AddFieldDef("CLASS1", ftString, 20);
        data.AddFieldDef("TYPE1", ftString, 30);
        data.AddFieldDef("SECTION", ftFloat);
        data.AddFieldDef("LENGTH", ftInteger);
        for (int i = 1; i <= records; ++i)
            data.AppendRecord({i, QString("Кабель %1").arg(i), QString("КГЭШ 3x%1").arg(i * 10), i * 2.5, i * 100});
    }

    // The default height is one 17-pixel header plus ten 17-pixel rows, which the first test
    // counts as ten rows. The grid is placed before the link, so it already has its size when the
    // link first fills.
    void OpenAndBind(int records, int width = 420, int height = 17 * 10 + 17)
    {
        Fill(records);
        data.Open();
        grid.Place(width, height);
        grid.SetDataSource(&source);
    }

    // Members are built in this order and destroyed in reverse, so the grid goes before the source
    // and the data set it links.
    TRefusingDataSet data;
    TDataSource source{&data};
    TTestDBGrid grid;
};

using DBGrid = DBGridFixture;

} // namespace

TEST_F(DBGrid, FiveFieldsGiveFiveColumnsAndClosingRemovesThem)
{
    OpenAndBind(20);
    ASSERT_EQ(grid.Columns().Count(), 5);
    const char* names[] = {"KEY1", "CLASS1", "TYPE1", "SECTION", "LENGTH"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(grid.Column(i).FieldName(), names[i]);
        EXPECT_EQ(grid.Column(i).Caption(), names[i]);
        EXPECT_TRUE(grid.Column(i).DefaultColumn());
        ASSERT_NE(grid.GetColumnField(i), nullptr);
        // The wider of the digits the field wants and the caption.
        TField* field = grid.GetColumnField(i);
        // A default column is as wide as the wider of two values: the field's display width in the
        // grid font, or the caption's advance plus 12 pixels.
        const int digits = grid.GetFontWidth(grid.font(), field->DisplayWidth());
        const int caption = QFontMetrics(grid.font()).horizontalAdvance(names[i]) + 12;
        EXPECT_EQ(grid.Column(i).Width(), std::max(digits, caption)) << names[i];
    }
    // MaxLength follows the size of a string field (20 for CLASS1) and is 0 for a float.
    EXPECT_EQ(grid.Column(1).MaxLength(), 20);
    EXPECT_EQ(grid.Column(3).MaxLength(), 0);
    EXPECT_TRUE(grid.Header().FullSynchronizing());
    EXPECT_TRUE(grid.Header().Synchronized());
    EXPECT_EQ(grid.Header().Sections().Count(), 5);
    EXPECT_TRUE(grid.DefaultLayout());
    EXPECT_EQ(grid.Rows().Count(), 10) << "one row per record of the window";
    // Column 1 is CLASS1, and row 2 is the third record of the window.
    EXPECT_EQ(grid.GetCellText({1, 2}), "Кабель 3");

    // Closing drops the default columns and the rows; the layout stays default, so reopening
    // builds the five columns again.
    data.Close();
    EXPECT_EQ(grid.Columns().Count(), 0);
    EXPECT_EQ(grid.Rows().Count(), 0);
    EXPECT_TRUE(grid.DefaultLayout());
    data.Open();
    EXPECT_EQ(grid.Columns().Count(), 5);
}

TEST_F(DBGrid, AWidthChangeSwitchesTheDefaultLayoutOffAndKeepsTheWidth)
{
    OpenAndBind(20);
    // Recorded to show that an untouched column keeps its computed width through the close and the
    // reopen.
    const int defaultWidth = grid.Column(1).Width();
    grid.Column(2).SetWidth(123);
    EXPECT_FALSE(grid.DefaultLayout());
    EXPECT_FALSE(grid.Column(2).DefaultColumn());
    EXPECT_TRUE(grid.Column(1).DefaultColumn());

    data.Close();
    ASSERT_EQ(grid.Columns().Count(), 5) << "the user's columns stay";
    data.Open();
    EXPECT_EQ(grid.Column(2).Width(), 123);
    EXPECT_EQ(grid.Column(1).Width(), defaultWidth);
    EXPECT_EQ(grid.GetCellText({2, 0}), "КГЭШ 3x10");

    // A column made default again takes the field's width.
    grid.Column(2).SetDefaultColumn(true);
    EXPECT_NE(grid.Column(2).Width(), 123);
    // Switching the default layout back on rebuilds the columns from the fields.
    grid.SetDefaultLayout(true);
    EXPECT_EQ(grid.Columns().Count(), 5);
    EXPECT_TRUE(grid.Column(2).DefaultColumn());
}

TEST_F(DBGrid, TheRowCursorFollowsTheActiveRecord)
{
    OpenAndBind(50);
    ASSERT_TRUE(FocusGrid(grid));
    EXPECT_EQ(grid.CellFocused(), GridCell(0, 0));
    // A click on row 3 moves the data set three records on.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCenter(grid, {2, 3}));
    EXPECT_EQ(data.RecNo(), 4);
    EXPECT_EQ(grid.CellFocused(), GridCell(2, 3));
    // A click in the indicator column selects the row too.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(5, CellCenter(grid, {0, 6}).y()));
    EXPECT_EQ(data.RecNo(), 7);
    EXPECT_EQ(grid.CellFocused(), GridCell(2, 6));
    // Keys.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    // PageDown moves by the number of visible rows, counted from record 7.
    EXPECT_EQ(data.RecNo(), 7 + grid.VisSize().Row);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(data.RecNo(), 50);
    EXPECT_EQ(grid.CellFocused().Row, grid.Rows().Count() - 1);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(data.RecNo(), 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_EQ(grid.CellFocused(), GridCell(2, 2));
    // The wheel moves one record.
    QWheelEvent wheel(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // A wheel delta of -120 is one notch toward the end, so record 3 becomes record 4.
    grid.SetCursorKeys(grid.CursorKeys() | gkMouseWheel);
    QCoreApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_EQ(data.RecNo(), 4);
    // Moved by the program, the cursor follows.
    data.SetRecNo(30);
    // A move made by the program alone brings the focused row to the active record, and the first
    // column there shows key 30.
    EXPECT_EQ(grid.CellFocused().Row, grid.DataLink().ActiveRecord());
    EXPECT_EQ(grid.GetCellText({0, grid.CellFocused().Row}), "30");
}

TEST_F(DBGrid, DownOnTheLastRecordAppendsAndUpCancelsTheUntouchedNewRecord)
{
    OpenAndBind(3);
    ASSERT_TRUE(FocusGrid(grid));
    data.Last();
    // Down on the last record appends: four records in dsInsert, with the new row focused and
    // showing indicator image 2.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.State(), dsInsert);
    EXPECT_EQ(data.RecordCount(), 4);
    EXPECT_EQ(grid.Rows().Count(), 4);
    EXPECT_EQ(grid.CellFocused().Row, 3);
    EXPECT_EQ(grid.GetIndicatorImage(3), 2);
    // Down again on the untouched new record: nothing.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.State(), dsInsert);
    EXPECT_EQ(data.RecordCount(), 4);
    // Up leaves the untouched new record by cancelling it, back to three records and record 3.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(data.RecordCount(), 3);
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_EQ(grid.CellFocused().Row, 2);

    // No appending when the owner or the grid says no.
    bool asked = false;
    grid.OnDataInsertRecord = [&](TCustomGridView*, bool& allow) {
        asked = true;
        allow = false;
    };
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_TRUE(asked);
    EXPECT_EQ(data.State(), dsBrowse);
    // The handler is cleared first, so the next key tests read-only on its own.
    grid.OnDataInsertRecord = nullptr;
    grid.SetReadOnly(true);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.RecordCount(), 3);
}

TEST_F(DBGrid, DeleteAsksAndDeletesOnlyOnYes)
{
    OpenAndBind(5);
    ASSERT_TRUE(FocusGrid(grid));
    data.SetRecNo(2);
    QStringList questions;
    bool answer = false;
    // Every question is recorded and answered with answer, so the first Delete is refused and the
    // second is confirmed.
    TUserFeedback::SetQuestionHandler([&](const QString& text, const QString&) {
        questions << text;
        return answer;
    });
    TScopeGuard reset([] { TUserFeedback::SetQuestionHandler({}); });

    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(questions, QStringList{"Delete record?"});
    EXPECT_EQ(data.RecordCount(), 5);
    answer = true;
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(data.RecordCount(), 4);
    // Record 2 is gone, and the data set now stands on the record that followed it, key 3.
    EXPECT_EQ(data.FieldByName("KEY1")->AsInteger(), 3) << "the second record went";

    // An owner's handler decides alone.
    grid.OnDataDeleteRecord = [](TCustomGridView*, bool& allow) { allow = false; };
    // The handler's false keeps the record, and no question is asked.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(data.RecordCount(), 4);
    grid.OnDataDeleteRecord = nullptr;
    // With deleting switched off, Delete neither asks nor deletes.
    grid.SetAllowDeleteRecord(false);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(data.RecordCount(), 4);
}

TEST_F(DBGrid, ScrollBarOfASequencedDataSet)
{
    OpenAndBind(100);
    auto& bar = dynamic_cast<TDBGridScrollBar&>(grid.VertScrollBar());
    const int rows = grid.VisSize().Row;
    // With sequence numbers the bar counts in record numbers. It runs from 1 to the record count
    // plus one page, where a page is the visible rows, and its position is the current RecNo.
    EXPECT_EQ(bar.DataMin(), 1);
    EXPECT_EQ(bar.DataMax(), 100 + rows);
    EXPECT_EQ(bar.DataPage(), rows);
    EXPECT_EQ(bar.DataPosition(), 1);
    data.SetRecNo(40);
    EXPECT_EQ(bar.DataPosition(), 40);
    // Set from outside: dropped.
    bar.SetPosition(70);
    // These calls from outside change only the bar's own Position and Max, which read 0
    // afterwards; the data position stays 40.
    bar.SetParams(0, 5, 1, 1);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Max(), 0);
    EXPECT_EQ(bar.DataPosition(), 40);
    // The thumb: position 60 of 1..110.
    const int thumb = int((60 - 1) * 10000 / (bar.DataMax() - 1));
    // Thumbs are scaled 0..10000 over DataMin..DataMax. With 10 visible rows DataMax is 110, and
    // (60 - 1) * 10000 / 109 = 5412 in integers, which lands on record 60.
    grid.ScrollMessage(bar, scPosition, thumb);
    EXPECT_EQ(data.RecNo(), 60);
    // The thumb at its end goes to the last record, 100, not to DataMax.
    grid.ScrollMessage(bar, scPosition, 10000);
    EXPECT_EQ(data.RecNo(), 100);
    grid.ScrollMessage(bar, scLineUp, 0);
    EXPECT_EQ(data.RecNo(), 99);
    grid.ScrollMessage(bar, scTop, 0);
    EXPECT_EQ(data.RecNo(), 1);
}

TEST_F(DBGrid, ScrollThumbHasFivePositionsWithoutSequenceNumbers)
{
    data.SetSequenced(false);
    OpenAndBind(100);
    auto& bar = dynamic_cast<TDBGridScrollBar&>(grid.VertScrollBar());
    const int page = grid.VisSize().Row;
    ASSERT_GT(page, 1);
    // Without sequence numbers the bar has five positions, 0..4, and no page. The thumb shows 0 on
    // the first record, 4 on the last and 2 anywhere between, as the steps check.
    EXPECT_EQ(bar.DataMin(), 0);
    EXPECT_EQ(bar.DataMax(), 4);
    EXPECT_EQ(bar.DataPage(), 0);
    EXPECT_EQ(bar.DataPosition(), 0) << "at the first record";
    struct Step {
        int thumb;    // scaled 0..10000
        int recNo;    // where the data set stands then
        int position; // where the thumb shows it
    };
    // 7500 pages forward and 2500 pages back from wherever the data set stands; 5000 leaves it,
    // and 10000 and 0 jump to the last and first records.
    const Step steps[] = {
        {7500, 1 + page, 2},                              // one page forward
        {7500, 1 + 2 * page, 2}, {5000, 1 + 2 * page, 2}, // the middle: no move
        {10000, 100, 4},                                  // the last record
        {2500, 100 - page, 2},                            // one page back
        {0, 1, 0},                                        // the first record
    };
    for (const Step& s : steps) {
        grid.ScrollMessage(bar, scPosition, s.thumb);
        EXPECT_EQ(data.RecNo(), s.recNo) << s.thumb;
        EXPECT_EQ(bar.DataPosition(), s.position) << s.thumb;
    }
    // Tracking moves nothing without sequence numbers.
    grid.ScrollMessage(bar, scTrack, 10000);
    EXPECT_EQ(data.RecNo(), 1);
}

TEST_F(DBGrid, IndicatorShowsTheCurrentRecordAndItsState)
{
    OpenAndBind(8);
    data.SetRecNo(3);
    const int row = grid.DataLink().ActiveRecord();
    // Image 0 marks the current record in browse state and -1 a row with no mark; 1 is edit and 2
    // a new record.
    EXPECT_EQ(grid.GetIndicatorImage(row), 0);
    EXPECT_EQ(grid.GetIndicatorImage(row + 1), -1);
    data.Edit();
    EXPECT_EQ(grid.GetIndicatorImage(row), 1);
    data.Cancel();
    data.Append();
    EXPECT_EQ(grid.GetIndicatorImage(grid.DataLink().ActiveRecord()), 2);
    data.Cancel();
    // An owner's handler sets the index for any row, here row 0.
    grid.OnGetIndicatorImage = [](TCustomGridView*, int32_t, int32_t& index) { index = 1; };
    EXPECT_EQ(grid.GetIndicatorImage(0), 1);
    grid.OnGetIndicatorImage = nullptr;

    // The indicator column is 12 pixels beside the cells; its image marks the row.
    EXPECT_EQ(grid.ClientRect().Left, 12);
    // x 5 is inside the indicator column, so no cell is found there.
    EXPECT_EQ(grid.GetCellAt(5, CellCenter(grid, {0, 1}).y()), TGridCell{});
    const QImage image = RenderGrid(grid);
    // Counts near-black pixels (grey below 40) in the row's indicator cell, 2 pixels in from each
    // side.
    auto darkIn = [&](int r) {
        const TRect cell = grid.GetIndicatorCellRect(r);
        int dark = 0;
        for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
            for (int x = cell.Left + 2; x < cell.Right - 2; ++x)
                dark += qGray(image.pixel(x, y)) < 40;
        return dark;
    };
    const int current = grid.DataLink().ActiveRecord();
    EXPECT_GT(darkIn(current), 5);
    // A row other than the current one: row 1 when the current row is 0, else row 0.
    EXPECT_EQ(darkIn(current == 0 ? 1 : 0), 0);
    // Without the indicator the cells start at the left.
    grid.SetShowIndicator(false);
    EXPECT_EQ(grid.ClientRect().Left, 0);
}

TEST_F(DBGrid, EditingAFieldWritesItWhenTheRecordIsLeft)
{
    OpenAndBind(5);
    ASSERT_TRUE(FocusGrid(grid));
    std::vector<QString> updated;
    grid.OnDataUpdateField = [&](TCustomGridView*, TField* field) { updated.push_back(field->FieldName()); };
    // The cursor goes to CLASS1 of record 1; Return opens the editor there, and End and Left only
    // move inside it.
    grid.SetCursor({1, 0}, true, true);
    // Moving in the editor puts nothing into edit state.
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.Editing());
    QTest::keyClick(grid.Edit(), Qt::Key_End);
    QTest::keyClick(grid.Edit(), Qt::Key_Left);
    EXPECT_EQ(data.State(), dsBrowse);
    // Ctrl+A selects the text so the typed letters replace it; the typing is what puts the data
    // set into dsEdit.
    QTest::keyClick(grid.Edit(), Qt::Key_A, Qt::ControlModifier);
    TypeText(grid.Edit(), "Кабель новый");
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(grid.GetIndicatorImage(0), 1);
    // Down writes the field and posts before moving: record 2, one post, and one field update for
    // CLASS1.
    QTest::keyClick(grid.Edit(), Qt::Key_Down);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(data.RecNo(), 2);
    EXPECT_EQ(data.StoredValue(0, 1).toString(), "Кабель новый");
    EXPECT_EQ(updated, std::vector<QString>{"CLASS1"});
    EXPECT_EQ(data.Posts, 1);

    // Escape drops the typed text, a second one the edit of the record.
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(grid.Edit(), Qt::Key_A, Qt::ControlModifier);
    TypeText(grid.Edit(), "xyz");
    EXPECT_EQ(data.State(), dsEdit);
    // The first Escape only closes the editor. The record stays in dsEdit and the field still
    // holds record 2's old text, so the typed xyz never reached it.
    QTest::keyClick(grid.Edit(), Qt::Key_Escape);
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(data.FieldByName("CLASS1")->AsString(), "Кабель 2");
    // The second Escape, on the grid, cancels the record's edit with no post.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(data.StoredValue(1, 1).toString(), "Кабель 2");
    EXPECT_EQ(data.Posts, 1);
}

TEST_F(DBGrid, ARefusedPostReportsThroughTheEventAndKeepsTheUsersText)
{
    OpenAndBind(5);
    FeedbackRecorder feedback;
    ASSERT_TRUE(FocusGrid(grid));
    QStringList reported;
    // gdaFail first, then gdaAbort below; the handler passes the action through and records each
    // message.
    TDBGridDataAction answer = gdaFail;
    grid.OnDataUpdateError = [&](TCustomGridView*, const Exception& e, TDBGridDataAction& action) {
        reported << e.Message();
        action = answer;
    };
    data.RefusePost = true;
    // Outside a key or mouse handler a cursor move keeps the row.
    grid.SetCursor({2, 1}, true, true);
    EXPECT_EQ(grid.CellFocused(), GridCell(2, 0));
    // SetRecNo, not the cursor, brings the focus to row 1 while posts are refused.
    data.SetRecNo(2);
    ASSERT_EQ(grid.CellFocused(), GridCell(2, 1));
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(grid.Edit(), Qt::Key_A, Qt::ControlModifier);
    TypeText(grid.Edit(), "ВВГ 4x16");
    // Down tries to post and is refused. The refusal is reported once and shown once, in the words
    // ErrorMessage gives; the editor, state, record and focus stay as they were.
    QTest::keyClick(grid.Edit(), Qt::Key_Down);

    const QString refusal = "violation of CHECK constraint on table \"TBLCABLE\"";
    EXPECT_EQ(reported, QStringList{refusal});
    // Shown in the user's words.
    EXPECT_EQ(feedback.Errors, QStringList{ErrorMessage(refusal).Text}) << "gdaFail: the error is shown";
    ASSERT_TRUE(grid.Editing());
    EXPECT_EQ(grid.Edit()->Text(), "ВВГ 4x16") << "the user's text stays in the editor";
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(data.RecNo(), 2);
    EXPECT_EQ(grid.CellFocused(), GridCell(2, 1));
    EXPECT_EQ(data.FieldByName("TYPE1")->AsString(), "ВВГ 4x16");
    EXPECT_EQ(data.RecordCount(), 5);
    // Every stored TYPE1 still holds its original value; the new text lives only in the record
    // buffer.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(data.StoredValue(r, 2).toString(), QString("КГЭШ 3x%1").arg((r + 1) * 10)) << r;

    // Silent abort: reported to the owner, nothing shown.
    answer = gdaAbort;
    // Under gdaAbort the error is reported again but nothing new is shown, and the text stays.
    QTest::keyClick(grid.Edit(), Qt::Key_Down);
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(feedback.Errors.size(), 1);
    EXPECT_EQ(grid.Edit()->Text(), "ВВГ 4x16");

    // Once the database takes it, the record goes in and the cursor moves on.
    data.RefusePost = false;
    QTest::keyClick(grid.Edit(), Qt::Key_Down);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_EQ(data.StoredValue(1, 2).toString(), "ВВГ 4x16");
}

TEST_F(DBGrid, AFailingFieldWriteReportsThroughTheEventAndWritesNothing)
{
    Fill(3);
    data.Open();
    // Every text written to LENGTH throws, so the write fails before any value reaches the field.
    data.FieldByName("LENGTH")->OnSetText = [](TField*, const QString& text) {
        throw EDatabaseError(QString("«%1» — недопустимая длина").arg(text));
    };
    grid.Place(420, 100);
    grid.SetDataSource(&source);
    FeedbackRecorder feedback;
    ASSERT_TRUE(FocusGrid(grid));
    int updates = 0;
    grid.OnDataUpdateField = [&](TCustomGridView*, TField*) { ++updates; };
    QStringList reported;
    grid.OnDataUpdateError = [&](TCustomGridView*, const Exception& e, TDBGridDataAction&) { reported << e.Message(); };
    grid.SetCursor({4, 0}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(grid.Edit(), Qt::Key_A, Qt::ControlModifier);
    TypeText(grid.Edit(), "250");
    // Return writes the editor's text. The throw is reported to the handler and shown unchanged,
    // no OnDataUpdateField fires, and record 1 keeps length 100.
    QTest::keyClick(grid.Edit(), Qt::Key_Return);
    EXPECT_EQ(reported, QStringList{"«250» — недопустимая длина"});
    EXPECT_EQ(feedback.Errors, reported);
    EXPECT_EQ(updates, 0) << "no field update without a write";
    EXPECT_EQ(data.StoredValue(0, 4).toInt(), 100);
}

TEST_F(DBGrid, BufferHoldsOneRecordEvenInAGridLowerThanARow)
{
    // At 22 pixels there is a 17-pixel header and 5 pixels for rows, less than one row; the link
    // still buffers one record and the grid shows one row.
    OpenAndBind(10, 300, 17 + 5);
    EXPECT_EQ(grid.DataLink().BufferCount(), 1);
    EXPECT_EQ(grid.Rows().Count(), 1);
    data.SetRecNo(6);
    EXPECT_EQ(grid.GetCellText({0, 0}), "6");
    // At four rows' height the buffer and the rows grow to 4, and the focused row still shows
    // record 6.
    grid.resize(300, 17 + 17 * 4);
    EXPECT_EQ(grid.DataLink().BufferCount(), 4);
    EXPECT_EQ(grid.Rows().Count(), 4);
    EXPECT_EQ(grid.GetCellText({0, grid.CellFocused().Row}), "6");
}

TEST_F(DBGrid, AThrowingCellTextHandlerLeavesTheActiveRecordAlone)
{
    OpenAndBind(10);
    FeedbackRecorder feedback;
    data.SetRecNo(4);
    const int active = grid.DataLink().ActiveRecord();
    // Throws for row 7 only. The call must throw through, and afterwards the link's active record
    // and the data set's current record, key 4, are as before.
    grid.OnGetCellText = [](TCustomGridView*, TGridCell cell, QString&) {
        if (cell.Row == 7)
            throw Exception("no text");
    };
    EXPECT_THROW(grid.GetCellText({1, 7}), Exception);
    EXPECT_EQ(grid.DataLink().ActiveRecord(), active);
    EXPECT_EQ(data.FieldByName("KEY1")->AsInteger(), 4);
}

TEST_F(DBGrid, ScreenshotWithTheIndicator)
{
    Fill(30);
    data.Open();
    grid.SetBorderStyle(bsSingle);
    grid.resize(460, 200);
    grid.show();
    grid.SetDataSource(&source);
    ASSERT_TRUE(FocusGrid(grid));
    data.SetRecNo(3);
    // TYPE1 of record 3 is opened and text is typed at its end, so the picture shows the editor
    // and the indicator in edit state.
    grid.SetCursor({2, grid.CellFocused().Row}, true, true);
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(grid.Edit(), Qt::Key_End);
    TypeText(grid.Edit(), "-У");
    ASSERT_EQ(data.State(), dsEdit);
    const QImage image = grid.grab().toImage();
    EXPECT_TRUE(image.save(ScreenshotPath("db_grid_indicator"), "PNG"));
    // QImage::scaled defaults to FastTransformation, so each pixel becomes a 2 x 2 block.
    EXPECT_TRUE(image.scaled(image.size() * 2).save(ScreenshotPath("db_grid_indicator_x2"), "PNG"));
}
