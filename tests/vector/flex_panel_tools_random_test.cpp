// A long random run of mouse and key input over a document: whatever the
// gestures, nothing crashes, no history group stays open between gestures,
// and the document saves, loads back to the same bytes and undoes to the
// bytes it started with.

#include "flex_tools_test_util.h"

#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "vector/flex_grid.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Fixture for the random run: it registers the test control classes, sizes the client area and
// counts every message reported through TUserFeedback in Errors.
class FlexToolsRandomTest : public FlexPanelTest {
protected:
    FlexToolsRandomTest()
    {
        RegisterToolTestClasses();
        ClientOfThePagesSize();
        // The handler captures this, so the destructor must clear it before the fixture is
        // destroyed.
        TUserFeedback::SetErrorHandler([this](const QString&) { ++Errors; });
    }
    ~FlexToolsRandomTest() override { TUserFeedback::SetErrorHandler(nullptr); }
    int Errors = 0;

    // Serializes the whole panel into a memory stream. TValueRestorer puts Modified back
    // afterwards, so taking a snapshot never changes the state being compared. The filer lives in
    // its own braces so it is destroyed before the bytes are read.
    QByteArray Saved(TFlexPanel& panel)
    {
        TValueRestorer<bool> keep(panel.Modified);
        TMemoryStream stream;
        {
            std::unique_ptr<TFlexFiler> filer = panel.CreateFiler(stream, ppSave, false);
            panel.SaveToFiler(*filer, false);
        }
        return stream.ToByteArray();
    }
};

TEST_F(FlexToolsRandomTest, TenThousandRandomInputsKeepTheDocumentSound)
{
    // Six boxes stepping 45000 units to the right over three rows chosen by i % 3; e.g. i = 4
    // gives {200000, 90000, 240000, 130000}.
    for (int i = 0; i < 6; ++i)
        NewObject<TTestBox>(
            nullptr, {20000 + i * 45000, 30000 + (i % 3) * 60000, 60000 + i * 45000, 70000 + (i % 3) * 60000});
    auto* path = NewObject<TTestEditPath>(nullptr, {100000, 150000, 200000, 220000});
    path->Points = {{0, 0}, {40000, 0}, {50000, 20000}, {70000, 40000}, {100000, 70000}};
    // The control points between nodes give point editing curve segments as well as plain nodes to
    // work on.
    path->Types = {ptNode, ptControl, ptControl, ptNode, ptEndNode};
    // Two boxes in a group.
    auto* first1 = NewObject<TTestBox>(nullptr, {30000, 190000, 60000, 220000});
    auto* first2 = NewObject<TTestBox>(nullptr, {65000, 200000, 90000, 230000});
    // Selecting both boxes lets Group combine them; the ASSERT stops the test if no group was
    // made.
    Panel.Select(first1);
    Panel.Select(first2);
    ASSERT_NE(Panel.Group(), nullptr);
    Panel.UnselectAll();
    TFlexLayer* locked = Panel.Layers()->NewLayer();
    // The box is placed first and its layer is made read-only afterwards, so the run has an object
    // the tools must leave alone.
    auto* fixed = TTestBox::Create(&Panel, Scheme(), locked);
    fixed->SetDocRect({250000, 180000, 300000, 230000});
    locked->SetReadOnly(true);
    // Makes the editable layer active again, so objects made by the creation tool land there.
    Panel.SetActiveLayer(Layer());
    // Clearing the history drops the setup steps. The huge capacity keeps every action of the run,
    // so undoing all of them can reach the bytes saved as first.
    Panel.History()->Clear();
    Panel.History()->SetCapacity(1000000);
    Panel.DesignMode = true;
    Panel.AutoDragEnabled = true;
    const QByteArray first = Saved(Panel);

    // A fixed seed replays the same input on every run, so the step number in a failure message
    // points to the same input each time.
    std::mt19937 random(20261213);
    // pick(n) returns a value from 0 to n - 1.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Three of the five entries are null, so a class change more often turns creation off than on.
    const TFlexControlClass classes[] = {
        nullptr, nullptr, nullptr, ControlClassOf<TTestBox>(), ControlClassOf<TTestEditPath>()};
    // Select takes three of the seven slots, so it is the most likely idle mode.
    const int idleModes[] = {ftmSelect, ftmSelect, ftmSelect, ftmZoom, ftmPointEdit, ftmPointEdit, ftmPan};
    // pressed records whether the left button is held. It blocks a second press, and it keeps
    // class, mode and snap changes out of gestures that are under way.
    bool pressed = false;
    int presses = 0;
    for (int step = 0; step < 10000; ++step) {
        TShiftState shift = 0;
        if (pick(4) == 0)
            shift |= ssShift;
        if (pick(4) == 0)
            shift |= ssCtrl;
        if (pick(20) == 0)
            shift |= ssDouble;
        // Mostly inside the window, sometimes just outside it.
        const int x = pick(360) - 20;
        const int y = pick(280) - 20;
        // Bands of what: 0–24 press, 25–69 move, 70–87 release, 88–92 key down, 93–94 Ctrl up,
        // 95–96 creation class, 97–98 tool mode, 99 snap. A press drawn while the button is held
        // falls through to a move.
        const int what = pick(100);
        if (what < 25 && !pressed) {
            Panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), x, y);
            pressed = true;
            ++presses;
        } else if (what < 70) {
            Panel.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, x, y);
        } else if (what < 88) {
            // A release never carries the double-click flag, and it is sent even when no button is
            // held.
            Panel.MouseUp(mbLeft, TShiftState(shift & ~ssDouble), x, y);
            pressed = false;
        } else if (what < 93) {
            Panel.KeyDown(pick(3) == 0 ? Qt::Key_Escape : Qt::Key_Control, shift);
        } else if (what < 95) {
            Panel.KeyUp(Qt::Key_Control, shift);
        } else if (what < 97 && !pressed) {
            Panel.SetCreatingControlClass(classes[pick(5)]);
        } else if (what < 99 && !pressed) {
            Panel.SetToolMode(idleModes[pick(7)]);
            Panel.TempTool = pick(3) == 0;
        } else if (!pressed) {
            Panel.Grid()->SetSnapToGrid(!Panel.Grid()->GetSnapToGrid());
        }
        // An open history group is only wrong between gestures; during a gesture it is expected.
        if (!Panel.InGesture()) {
            ASSERT_EQ(Panel.History()->OpenGroup(), nullptr) << "step " << step;
        }
        ASSERT_GE(Panel.ToolMode(), ftmSelect);
        ASSERT_LE(Panel.ToolMode(), ftmPanning);
    }
    // Releases any held button and returns to select mode, so the undo loop starts from an idle
    // panel.
    Panel.MouseUp(mbLeft, 0, 10, 10);
    Panel.SetToolMode(ftmSelect);
    ASSERT_EQ(Panel.History()->OpenGroup(), nullptr);
    // Shows that the run really made gestures instead of mostly idling.
    EXPECT_GT(presses, 1000);
    EXPECT_GT(Panel.History()->GetActionCount(), 50);

    // Saved, loaded elsewhere and saved again: the same bytes.
    const QByteArray last = Saved(Panel);
    TRecordingHost otherHost;
    // A second panel with its own host proves the saved bytes load on their own.
    TFlexPanel other(&otherHost);
    {
        TMemoryStream stream;
        stream.LoadFromBytes(last);
        std::unique_ptr<TFlexFiler> filer = other.CreateFiler(stream, ppLoad, false);
        other.LoadFromFiler(*filer, 0);
    }
    EXPECT_EQ(Saved(other), last);
    // Every step undone: the first bytes.
    while (Panel.History()->Undo()) {}
    const QByteArray undone = Saved(Panel);
    EXPECT_TRUE(undone == first) << undone.toStdString() << "\n----- first -----\n" << first.toStdString();
}

} // namespace
