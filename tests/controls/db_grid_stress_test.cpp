/*
 * Random sequences of operations stress the data-bound grid and the inspector, and their
 * invariants are checked after every step. Each sequence reseeds a Mersenne Twister with its
 * index, so a failing seed replays exactly. On the first failure the test prints the trace of op
 * codes and returns; SCOPED_TRACE adds the seed and step. A throw of Exception ends only its own
 * step, and the checks and a full repaint still run afterwards. The grid sequences also destroy
 * and replace the data source and the data set while they are linked. The last test holds the
 * inspector's editor to the value font through font changes.
 */
#include "controls/db_grid.h"
#include "platform/memory_data_set.h"
#include "platform/scope_guard.h"

#include "control_test_util.h"
#include "grid_test_util.h"

#include <QTest>
#include <gtest/gtest.h>

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// A memory data set whose post fails with EDatabaseError while RefusePost is set; op 13 toggles
// the flag, so posts fail for stretches of a sequence.
class TStressDataSet : public TMemoryDataSet {
public:
    bool RefusePost = false;

protected:
    void InternalPost(int record, const std::vector<QVariant>& values) override
    {
        if (RefusePost)
            throw EDatabaseError("refused");
        TMemoryDataSet::InternalPost(record, values);
    }
};

// Builds an unopened data set of three fields with records numbered from 1: record 3 holds key 3
// and SECTION 7.5. Zero records gives an empty set.
std::unique_ptr<TStressDataSet> MakeData(int records)
{
    auto data = std::make_unique<TStressDataSet>();
    data->AddFieldDef("KEY1", ftInteger);
    data->AddFieldDef("NAME", ftString, 20);
    data->AddFieldDef("SECTION", ftFloat);
    for (int i = 1; i <= records; ++i)
        data->AppendRecord({i, QString("Кабель %1").arg(i), i * 2.5});
    return data;
}

// Checks what every step must leave. The grid has one row per record in the link's window, or none
// while the link is inactive. The focused row lies inside the rows and equals the active record,
// and the indicator image matches the data set's state. It then asks for every cell's text and
// paints the whole viewport off screen, so a throw in either shows at the step that caused it.
void CheckGrid(TDBGridView& grid)
{
    const int rows = grid.Rows().Count();
    if (grid.DataLink().Active())
        EXPECT_EQ(rows, grid.DataLink().RecordCount());
    else
        EXPECT_EQ(rows, 0);
    if (rows > 0) {
        EXPECT_GE(grid.CellFocused().Row, 0);
        EXPECT_LT(grid.CellFocused().Row, rows);
    }
    // The focused row shows the current record and its state.
    TDataSet* data = grid.DataLink().Active() ? grid.DataLink().DataSet() : nullptr;
    if (data && data->RecordCount() > 0 && rows > 0) {
        EXPECT_EQ(grid.CellFocused().Row, grid.DataLink().ActiveRecord());
        // Compared only while the first column shows the data set's first field; otherwise the two
        // texts come from different fields.
        if (grid.Columns().Count() > 0 && grid.GetColumnField(0) == data->Fields(0)) {
            EXPECT_EQ(grid.GetCellText({0, grid.CellFocused().Row}), data->Fields(0)->DisplayText());
        }
        // dsEdit expects image 1, dsInsert 2, and any other state 0.
        const int image = data->State() == dsEdit ? 1 : data->State() == dsInsert ? 2 : 0;
        EXPECT_EQ(grid.GetIndicatorImage(grid.CellFocused().Row), image);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid.Columns().Count(); ++c)
            (void)grid.GetCellText({c, r});
    // Op 19 can shrink the grid to 0 x 0; the image keeps at least 1 x 1 so the painter has a
    // device to draw on.
    QImage image(std::max(1, grid.viewport()->width()), std::max(1, grid.viewport()->height()), QImage::Format_RGB32);
    QPainter painter(&image);
    grid.PaintTo(painter, QRegion(0, 0, image.width(), image.height()));
}

} // namespace

TEST(DBGridStress, RandomOperationSequences)
{
    PinLook();
    FeedbackRecorder feedback;
    // This seed matters only until the loop reseeds. The question handler draws its yes or no from
    // the same generator, so the answers to confirmations are part of the replayed sequence.
    std::mt19937 rng(12345);
    TUserFeedback::SetQuestionHandler([&](const QString&, const QString&) { return rng() % 2 == 0; });
    // Puts back an empty question handler however the test ends, including the early return on
    // failure.
    TScopeGuard reset([] { TUserFeedback::SetQuestionHandler({}); });
    // DBGRID_STRESS_SEEDS sets the number of sequences when it holds a positive number; an unset
    // or non-numeric variable reads as 0 and gives 15.
    const int seeds = qEnvironmentVariableIntValue("DBGRID_STRESS_SEEDS") > 0
                          ? qEnvironmentVariableIntValue("DBGRID_STRESS_SEEDS")
                          : 15;
    for (int seed = 0; seed < seeds; ++seed) {
        rng.seed(seed);
        // About one sequence in four starts with 0 or 1 record, the rest with 0 to 39; the
        // condition's rng() call runs before the chosen branch's.
        auto data = std::unique_ptr<TStressDataSet>(MakeData(rng() % 4 == 0 ? rng() % 2 : rng() % 40));
        data->SetSequenced(rng() % 2);
        data->Open();
        auto source = std::make_unique<TDataSource>(data.get());
        auto grid = std::make_unique<TDBGridView>();
        grid->SetGridFont(GridTestFont());
        grid->resize(300, 150);
        grid->show();
        grid->SetDataSource(source.get());
        FocusGrid(*grid);
        std::vector<int> trace;
        // The draws that pick an op's arguments advance the same generator, so a sequence replays
        // only from its seed, not from the op codes alone.
        for (int step = 0; step < 300; ++step) {
            const int op = rng() % 30;
            trace.push_back(op);
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << " op " << op);
            try {
                switch (op) {
                case 0: data->MoveBy(int(rng() % 21) - 10); break;
                case 1: rng() % 2 ? data->First() : data->Last(); break;
                case 2: {
                    // Nine keys, one click in three with Ctrl.
                    static const int keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home,
                        Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab};
                    QTest::keyClick(
                        grid.get(), Qt::Key(keys[rng() % 9]), rng() % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier);
                    break;
                }
                case 3: QTest::keyClick(grid.get(), Qt::Key_Delete); break;
                case 4: QTest::keyClick(grid.get(), Qt::Key_Insert); break;
                case 5:
                    // While an editor is open Escape goes to it, otherwise to the grid.
                    QTest::keyClick(grid->Edit() && grid->Editing() ? static_cast<QWidget*>(grid->Edit()) : grid.get(),
                        Qt::Key_Escape);
                    break;
                case 6: QTest::keyClick(grid.get(), Qt::Key_Return); break;
                case 7:
                    // The x puts a letter into whatever field the editor holds, numeric ones
                    // included.
                    if (grid->Editing())
                        QTest::keyClicks(grid->Edit(), "12x");
                    else
                        QTest::keyClicks(grid.get(), "7");
                    break;
                case 8: rng() % 2 ? data->Append() : data->Insert(); break;
                case 9: data->Cancel(); break;
                case 10: data->Post(); break;
                case 11: data->Delete(); break;
                case 12:
                    data->Edit();
                    // Writes a number from 0 to 99 as text into the integer, string or float
                    // field, so each field type is written through text.
                    data->Fields(int(rng() % 3))->SetAsString(QString::number(rng() % 100));
                    break;
                case 13: data->RefusePost = !data->RefusePost; break;
                case 14: data->Active() ? data->Close() : data->Open(); break;
                // Toggles the source between no data set and this one.
                case 15: source->SetDataSet(source->DataSet() ? nullptr : data.get()); break;
                case 16: source->SetEnabled(!source->Enabled()); break;
                case 17: grid->SetDataSource(grid->DataSource() ? nullptr : source.get()); break;
                case 18: {
                    static const TScrollCode codes[] = {
                        scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll};
                    // The thumb values include -5 and 20000, outside the 0..10000 scale the grid's
                    // scroll tests use.
                    static const int thumbs[] = {0, 10000, 5000, 1, 9999, -5, 20000};
                    grid->ScrollMessage(grid->VertScrollBar(), codes[rng() % 9], thumbs[rng() % 7]);
                    break;
                }
                case 19: {
                    // Sizes start at 0, so the grid is also checked with an empty or one-pixel
                    // viewport.
                    static const int widths[] = {0, 1, 5, 12, 40, 300, 600};
                    static const int heights[] = {0, 1, 10, 17, 30, 150, 400};
                    grid->resize(widths[rng() % 7], heights[rng() % 7]);
                    break;
                }
                case 20: {
                    // A point inside the viewport; std::max keeps the modulus at least 1 when the
                    // viewport has no width or height.
                    const QPoint p(int(rng() % std::max(1, grid->viewport()->width())),
                        int(rng() % std::max(1, grid->viewport()->height())));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
                    break;
                }
                case 21: {
                    QWheelEvent wheel(QPointF(20, 20), grid->mapToGlobal(QPointF(20, 20)), QPoint(),
                        QPoint(0, rng() % 2 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    // gkMouseWheel is added to CursorKeys before each wheel event, as the grid
                    // tests do before theirs.
                    grid->SetCursorKeys(grid->CursorKeys() | gkMouseWheel);
                    QCoreApplication::sendEvent(grid->viewport(), &wheel);
                    break;
                }
                case 22:
                    if (grid->Columns().Count() > 0)
                        grid->Column(int(rng() % grid->Columns().Count())).SetWidth(int(rng() % 80));
                    break;
                case 23: grid->SetDefaultLayout(true); break;
                case 24:
                    if (data->Active()) {
                        // Closing, emptying and reopening leaves an open data set with no records
                        // under the linked grid.
                        data->Close();
                        data->ClearRecords();
                        data->Open();
                    }
                    break;
                case 25: grid->SetShowIndicator(!grid->ShowIndicator()); break;
                case 26: grid->SetReadOnly(!grid->ReadOnly()); break;
                // Column 0..3 and row 0..11, which can lie past the grid's columns and rows.
                case 27: grid->SetCursor({int(rng() % 4), int(rng() % 12)}, true, true); break;
                case 28:
                    // Changes field 1 in the data set while the grid's editor is open, so the data
                    // set and the editor's text disagree.
                    if (grid->Editing() && data->Active() && data->FieldCount() > 1 && data->RecordCount() > 0) {
                        data->Edit();
                        data->Fields(1)->SetAsString("changed");
                    }
                    break;
                case 29:
                    if (rng() % 2) {
                        // The source goes while the grid links it.
                        source.reset();
                        source = std::make_unique<TDataSource>(data.get());
                    } else {
                        // The data set goes while the source and the grid link it.
                        const bool open = data->Active();
                        // MakeData returns an unopened set with RefusePost false, so the new set
                        // is opened only if the old one was open, and the flag starts over.
                        data.reset();
                        data = MakeData(int(rng() % 5));
                        if (open)
                            data->Open();
                        source->SetDataSet(data.get());
                    }
                    // Both branches end by linking the grid to the current source.
                    grid->SetDataSource(source.get());
                    break;
                }
            } catch (const Exception&) {}
            CheckGrid(*grid);
            // HasFailure covers the whole test, so the trace is printed once and the return also
            // skips all remaining seeds.
            if (HasFailure()) {
                QString t;
                for (int o : trace)
                    t += QString::number(o) + ' ';
                ADD_FAILURE() << "trace: " << t.toStdString();
                return;
            }
        }
        // The grid goes first, while the source and the data set it links still exist.
        grid.reset();
    }
}

#include "controls/inspector.h"

TEST(InspectorStress, RandomOperationSequences)
{
    PinLook();
    FeedbackRecorder feedback;
    std::mt19937 rng;
    for (int seed = 0; seed < 15; ++seed) {
        rng.seed(seed);
        TExInspector inspector;
        inspector.SetGridFont(GridTestFont());
        // Mode 0 makes no row a category, 1 makes every row one, and 2 makes rows 0, 3, 6 and so
        // on. The handler reads the mode by reference, but nothing changes it, so the category
        // rows stay fixed for the sequence.
        int categoryMode = int(rng() % 3); // none, all, every third
        inspector.OnGetCategoryRow = [&](TCustomGridView*, int32_t row, bool& category) {
            category = categoryMode == 1 || (categoryMode == 2 && row % 3 == 0);
        };
        inspector.OnGetCellText = [](TCustomGridView*, TGridCell cell, QString& value) {
            value = QString("r%1c%2").arg(cell.Row).arg(cell.Col);
        };
        // About a third of the sequences start with no rows, the rest with 0 to 29.
        inspector.Rows().SetCount(int(rng() % 3 == 0 ? 0 : rng() % 30));
        inspector.resize(300, 150);
        inspector.show();
        FocusGrid(inspector);
        std::vector<int> trace;
        for (int step = 0; step < 200; ++step) {
            const int op = rng() % 14;
            trace.push_back(op);
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step << " op " << op);
            QWidget* viewport = inspector.viewport();
            try {
                switch (op) {
                case 0: inspector.Rows().SetCount(int(rng() % 4 == 0 ? 0 : rng() % 40)); break;
                case 1: inspector.InvalidateGrid(); break; // the category rows are fixed per sequence
                case 2: {
                    // Presses at the middle of the splitter, at y 5. It releases at an x from far
                    // left to far right of the 300-pixel width and a y from -20 to 179.
                    const TRect s = inspector.GetSplitterRect();
                    const QPoint from((s.Left + s.Right) / 2, 5);
                    static const int targets[] = {-1000, -1, 0, 34, 36, 150, 264, 266, 299, 300, 5000};
                    const QPoint to(targets[rng() % 11], int(rng() % 200) - 20);
                    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
                    QTest::mouseMove(viewport, to);
                    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
                    break;
                }
                case 3: {
                    static const int widths[] = {0, 1, 20, 69, 70, 71, 300};
                    static const int heights[] = {0, 1, 17, 150};
                    inspector.resize(widths[rng() % 7], heights[rng() % 4]);
                    break;
                }
                case 4: {
                    QFont f = GridTestFont();
                    // Pixel sizes 6 to 35, given to one of the four fonts.
                    f.setPixelSize(int(6 + rng() % 30));
                    switch (rng() % 4) {
                    case 0: inspector.SetNameFont(f); break;
                    case 1: inspector.SetValueFont(f); break;
                    case 2: inspector.SetCategoryFont(f); break;
                    default: inspector.SetGridFont(f); break;
                    }
                    break;
                }
                case 5: {
                    static const int keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home,
                        Qt::Key_End, Qt::Key_Return, Qt::Key_Escape};
                    QWidget* target = inspector.Editing() ? static_cast<QWidget*>(inspector.Edit())
                                                          : static_cast<QWidget*>(&inspector);
                    QTest::keyClick(
                        target, Qt::Key(keys[rng() % 8]), rng() % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier);
                    break;
                }
                case 6:
                    if (inspector.Editing())
                        QTest::keyClicks(inspector.Edit(), "abc");
                    break;
                case 7: {
                    const QPoint p(
                        int(rng() % std::max(1, viewport->width())), int(rng() % std::max(1, viewport->height())));
                    QTest::mouseClick(viewport, Qt::LeftButton, {}, p);
                    break;
                }
                case 8: inspector.FitColumns(); break;
                case 9: inspector.SetCursor({int(rng() % 2), int(rng() % 40)}, true, true); break;
                // Widths from -50 to 349, negatives included; the column-width check below applies
                // after these too.
                case 10: inspector.Columns()[0].SetWidth(int(rng() % 400) - 50); break;
                case 11: {
                    static const TScrollCode codes[] = {
                        scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom};
                    // Eight codes, without scEndScroll, with thumb values 0 to 49.
                    inspector.ScrollMessage(inspector.VertScrollBar(), codes[rng() % 8], int(rng() % 50));
                    break;
                }
                case 12: inspector.SetEditing(!inspector.Editing()); break;
                case 13: inspector.SetReadOnly(!inspector.ReadOnly()); break;
                }
            } catch (const Exception&) {}
            // With two columns and room for both, each column must keep MinColumnWidth whatever
            // the drags, resizes and SetWidth calls did; a narrower client area is not checked.
            if (inspector.Columns().Count() == 2 &&
                inspector.ClientRect().Width() >= 2 * TCustomInspector::MinColumnWidth) {
                EXPECT_GE(inspector.Columns()[0].Width(), TCustomInspector::MinColumnWidth);
                EXPECT_GE(inspector.Columns()[1].Width(), TCustomInspector::MinColumnWidth);
            }
            // While editing, the focused row is not a category and the editor sits on the focused
            // cell; in column 1 it uses the value font, compared as font strings.
            if (inspector.Rows().Count() > 0 && inspector.Editing()) {
                EXPECT_FALSE(inspector.IsCategoryRow(inspector.CellFocused().Row));
                // (The program may put the cursor on a name: a read-only editor.)
                if (inspector.EditCell().Col == 1) {
                    EXPECT_EQ(inspector.Edit()->font().toString().toStdString(),
                        inspector.ValueFont().toString().toStdString());
                }
                EXPECT_EQ(inspector.EditCell(), inspector.CellFocused());
            }
            QImage image(std::max(1, viewport->width()), std::max(1, viewport->height()), QImage::Format_RGB32);
            QPainter painter(&image);
            inspector.PaintTo(painter, QRegion(0, 0, image.width(), image.height()));
            if (HasFailure()) {
                QString t;
                for (int o : trace)
                    t += QString::number(o) + ' ';
                ADD_FAILURE() << "trace: " << t.toStdString();
                return;
            }
        }
    }
}

// The editor writes in the value font whatever font changes while it is open:
// a change of the grid font alone must not reach it.
TEST(InspectorStress, FontsChangedWhileEditingKeepTheEditorInTheValueFont)
{
    // Each of the four fonts in turn is changed while the value at (1, 2) is being edited. The
    // editor's pixel size is compared with the value font's, then again after the cursor moves to
    // (1, 3).
    PinLook();
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(which);
        TExInspector inspector;
        inspector.SetGridFont(GridTestFont());
        inspector.Rows().SetCount(5);
        inspector.resize(300, 150);
        inspector.show();
        FocusGrid(inspector);
        inspector.SetCursor({1, 2}, true, true);
        ASSERT_TRUE(inspector.Editing());
        QFont font = GridTestFont();
        font.setPixelSize(8);
        switch (which) {
        case 0: inspector.SetNameFont(font); break;
        case 1: inspector.SetValueFont(font); break;
        case 2: inspector.SetCategoryFont(font); break;
        default: inspector.SetGridFont(font); break;
        }
        EXPECT_EQ(inspector.Edit()->font().pixelSize(), inspector.ValueFont().pixelSize());
        // And after moving on to another value.
        inspector.SetCursor({1, 3}, true, true);
        ASSERT_TRUE(inspector.Editing());
        EXPECT_EQ(inspector.Edit()->font().pixelSize(), inspector.ValueFont().pixelSize());
    }
}
