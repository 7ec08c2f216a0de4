// Gestures interrupted by whatever else may reach the panel while the mouse
// button is down: a key that deletes the selection, a command that undoes,
// loads a document, zooms or scrolls, a handler that frees the object under
// the mouse, a repaint. Nothing crashes, no history group outlives its
// gesture, the paint index keeps painting and hitting as the plain walk, and
// the document still saves, loads back to the same bytes and undoes to the
// bytes it had when its history began.

#include "flex_paint_test_util.h"
#include "flex_tools_test_util.h"

#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "vector/flex_grid.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_paint_index.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Shared fixture for the interleaving tests: a seeded generator picks places and actions, the save
// and load helpers give comparable bytes, and the index check compares painting and hits with and
// without the paint index.
class FlexPanelGestureInterleaveTest : public FlexPanelTest {
protected:
    FlexPanelGestureInterleaveTest()
    {
        RegisterToolTestClasses();
        RegisterPaintTestClasses();
        ClientOfThePagesSize();
        // Each reported error only raises Errors, so messages never stop a run.
        TUserFeedback::SetErrorHandler([this](const QString&) { ++Errors; });
    }
    // Removed again, because the handler captures this and would outlive the fixture otherwise.
    ~FlexPanelGestureInterleaveTest() override { TUserFeedback::SetErrorHandler(nullptr); }
    int Errors = 0;
    // A fixed seed gives the same sequence of picks on every run.
    std::mt19937 Random{20261213};

    // Returns a value in [0, n); n must be above zero.
    int Pick(int n) { return int(Random() % unsigned(n)); }

    QByteArray Saved(TFlexPanel& panel)
    {
        // Modified is held by a restorer for the save, and the filer is destroyed before the bytes
        // are read.
        TValueRestorer<bool> keep(panel.Modified);
        TMemoryStream stream;
        {
            std::unique_ptr<TFlexFiler> filer = panel.CreateFiler(stream, ppSave, false);
            panel.SaveToFiler(*filer, false);
        }
        return stream.ToByteArray();
    }
    void Load(TFlexPanel& panel, const QByteArray& bytes)
    {
        TMemoryStream stream;
        stream.LoadFromBytes(bytes);
        std::unique_ptr<TFlexFiler> filer = panel.CreateFiler(stream, ppLoad, false);
        // Loading replaces the panel's document.
        panel.LoadFromFiler(*filer, 0);
    }

    // Null when there is no scheme or it holds no objects; otherwise a random direct child of the
    // scheme.
    TFlexControl* AnyTopObject()
    {
        TFlexCustomScheme* scheme = Scheme();
        if (!scheme || scheme->GetChildCount() == 0)
            return nullptr;
        return scheme->GetChild(Pick(scheme->GetChildCount()));
    }

    void MakeDocument()
    {
        // Eight 40000 x 40000 boxes, 35000 apart, on three rows 60000 apart; for i = 4 that is x
        // 160000..200000, y 90000..130000, colour RGB(120, 100, 120).
        for (int i = 0; i < 8; ++i) {
            auto* box = NewObject<TTestPaintBox>(
                nullptr, {20000 + i * 35000, 30000 + (i % 3) * 60000, 60000 + i * 35000, 70000 + (i % 3) * 60000});
            box->FillColor = RGB(uint8_t(30 * i), 100, uint8_t(200 - 20 * i));
        }
        NewObject<TTestLinkBox>(nullptr, {150000, 20000, 190000, 50000});
        auto* path = NewObject<TTestEditPath>(nullptr, {100000, 150000, 200000, 220000});
        // Five points typed node, two controls, node and end node.
        path->Points = {{0, 0}, {40000, 0}, {50000, 20000}, {70000, 40000}, {100000, 70000}};
        path->Types = {ptNode, ptControl, ptControl, ptNode, ptEndNode};
        auto* connector = NewObject<TTestConnector>(nullptr, {10000, 200000, 90000, 230000});
        connector->Points = {{0, 0}, {80000, 30000}};
        // A box on a second layer overlaps the first row; afterwards the active layer is set back
        // to Layer(), so later objects go to the first layer.
        TFlexLayer* upper = Panel.Layers()->NewLayer();
        auto* high = TTestPaintBox::Create(&Panel, Scheme(), upper);
        high->SetDocRect({120000, 60000, 220000, 140000});
        high->FillColor = clBlue;
        Panel.SetActiveLayer(Layer());
    }

    // The window's pixels in clip with and without the index, and the object
    // hit at a few points: the same.
    void ExpectIndexAsPlainWalk(int step)
    {
        // A load can leave no scheme, and then there is nothing to compare.
        if (!Scheme())
            return;
        const TRect client = Host.Client;
        const int32_t x = Pick(client.Width()), y = Pick(client.Height());
        // The clip starts at a random point and is at least 1 px wide and tall, cut at the
        // client's edge; for x = 300 on a 320 px client and Pick(120) = 50, Right is min(320, 351)
        // = 320, so the clip is 20 px wide.
        const TRect clip{x, y, std::min(client.Right, x + 1 + Pick(120)), std::min(client.Bottom, y + 1 + Pick(90))};
        const QImage indexed = Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height());
        Panel.PaintIndex()->SetEnabled(false);
        const QImage plain = Panel.PaintWindow(clip).copy(0, 0, clip.Width(), clip.Height());
        Panel.PaintIndex()->SetEnabled(true);
        ASSERT_EQ(indexed, plain) << "step " << step;
        // Four random points, each hit first with the index and then without it.
        for (int k = 0; k < 4; ++k) {
            const int32_t px = Pick(client.Width()), py = Pick(client.Height());
            TFlexControl* hit = Scheme()->FindControlAtPoint(px, py);
            Panel.PaintIndex()->SetEnabled(false);
            TFlexControl* plainHit = Scheme()->FindControlAtPoint(px, py);
            Panel.PaintIndex()->SetEnabled(true);
            ASSERT_EQ(hit, plainHit) << "step " << step << " at " << px << "," << py;
        }
    }
};

// A gesture on the selection and what ends the selection under it: the
// gesture ends as one undo step, and one undo gives the document it started on.
struct TInterruptCase {
    // Printed by PrintTo and used as the test's name.
    const char* Name;
    int Mode; // the idle mode the press starts in
    // When true, a paint box class is set for creation before the press.
    bool Create;
    // What ends the selection: the Delete command, a handler that frees the
    // object, or grouping it with another object.
    enum { Delete, Free, Group } Interrupt;
};

// Lets gtest print a case by its Name.
void PrintTo(const TInterruptCase& c, std::ostream* os) { *os << c.Name; }

class FlexPanelGestureInterruptTest : public FlexPanelGestureInterleaveTest,
                                      public ::testing::WithParamInterface<TInterruptCase> {};

// Two objects and a gesture of the case's kind; while the button is down the selection is deleted,
// freed or grouped away, and the gesture is then dragged further and released.
TEST_P(FlexPanelGestureInterruptTest, SelectionGoneMidGestureEndsItAsOneStep)
{
    const TInterruptCase& param = GetParam();
    Panel.DesignMode = true;
    auto* box = NewObject<TTestPaintBox>(nullptr, {40000, 40000, 100000, 90000});
    auto* path = NewObject<TTestEditPath>(nullptr, {150000, 60000, 250000, 160000});
    path->Points = {{0, 0}, {100000, 0}, {100000, 100000}};
    path->Types = {ptNode, ptNode, ptEndNode};
    // History starts empty here, so the whole gesture and what interrupts it must come out as the
    // only step.
    Panel.History()->Clear();
    const QByteArray before = Saved(Panel);
    TPoint press{60, 60};
    if (param.Mode == ftmResize) {
        Panel.Select(box);
        // The press goes 3 px right of and below the box's bottom-right corner, in client
        // coordinates.
        press = {Panel.DocToClient({100000, 90000}).X + 3, Panel.DocToClient({100000, 90000}).Y + 3};
    } else if (param.Mode == ftmPointEdit) {
        Panel.Select(path);
        Panel.SetToolMode(ftmPointEdit);
        // The path's point 1 is at (150000 + 100000, 60000 + 0) = (250000, 60000) in the document,
        // so the press lands on it.
        press = Panel.DocToClient({250000, 60000});
    }
    if (param.Create)
        Panel.SetCreatingControlClass(ControlClassOf<TTestPaintBox>());
    // A move without buttons comes before the press, as a real pointer's would.
    Panel.MouseMove(0, press.X, press.Y);
    Panel.MouseDown(mbLeft, ssLeft, press.X, press.Y);
    Panel.MouseMove(ssLeft, press.X + 20, press.Y + 15);
    ASSERT_TRUE(Panel.InGesture());
    // By this point the gesture has an open history group, which the interruption has to end.
    ASSERT_NE(Panel.History()->OpenGroup(), nullptr);
    switch (param.Interrupt) {
    case TInterruptCase::Delete: Panel.DeleteSelected(); break;
    case TInterruptCase::Free: Panel.GetSelected(0)->Free(); break;
    case TInterruptCase::Group:
        // The other object is added to the selection, so Group has two objects to join.
        Panel.Select(Panel.GetSelected(0) == box ? static_cast<TFlexControl*>(path) : box);
        ASSERT_NE(Panel.Group(), nullptr);
        break;
    }
    // The drag goes on and ends after its selection is gone.
    Panel.MouseMove(ssLeft, press.X + 40, press.Y + 30);
    Panel.MouseUp(mbLeft, 0, press.X + 40, press.Y + 30);
    EXPECT_FALSE(Panel.InGesture());
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_EQ(Panel.History()->State(), hsIdle);
    // Later edits are steps of their own.
    const int steps = Panel.History()->GetActionCount();
    // A move made after the gesture must add exactly one step of its own; it is undone at once so
    // the count below is unchanged.
    if (Scheme()->GetChildCount() > 0) {
        Panel.UnselectAll();
        Panel.Select(Scheme()->GetChild(0));
        Panel.MoveSelected(1000, 0);
        EXPECT_EQ(Panel.History()->GetActionCount(), steps + 1);
        Panel.History()->Undo();
    }
    // One step in all: the gesture and its interruption were recorded together, so one undo
    // returns the bytes in before.
    EXPECT_EQ(steps, 1);
    Panel.History()->Undo();
    EXPECT_TRUE(Saved(Panel) == before);
}

// Nine cases; resize and point editing are not paired with Free.
INSTANTIATE_TEST_SUITE_P(Gestures, FlexPanelGestureInterruptTest,
    ::testing::Values(TInterruptCase{"Move", ftmSelect, false, TInterruptCase::Delete},
        TInterruptCase{"MoveFreed", ftmSelect, false, TInterruptCase::Free},
        TInterruptCase{"MoveGrouped", ftmSelect, false, TInterruptCase::Group},
        TInterruptCase{"Resize", ftmResize, false, TInterruptCase::Delete},
        TInterruptCase{"ResizeGrouped", ftmResize, false, TInterruptCase::Group},
        TInterruptCase{"Create", ftmSelect, true, TInterruptCase::Delete},
        TInterruptCase{"CreateFreed", ftmSelect, true, TInterruptCase::Free},
        TInterruptCase{"CreateGrouped", ftmSelect, true, TInterruptCase::Group},
        TInterruptCase{"PointEdit", ftmPointEdit, false, TInterruptCase::Delete}),
    [](const ::testing::TestParamInfo<TInterruptCase>& info) { return info.param.Name; });

// A notify handler frees each object as soon as it is selected; grouping, creation and paste must
// each give up and leave no history group open.
TEST_F(FlexPanelGestureInterleaveTest, HandlerThatFreesWhatIsSelectedStopsCreationGroupingAndPaste)
{
    Panel.DesignMode = true;
    NewObject<TTestPaintBox>(nullptr, {10000, 10000, 50000, 50000});
    NewObject<TTestPaintBox>(nullptr, {60000, 10000, 90000, 50000});
    Panel.Select(Scheme()->GetChild(0));
    // The clipboard holds the first box, for the paste below.
    ASSERT_TRUE(Panel.CopyToClipboard());
    Panel.Select(Scheme()->GetChild(1));
    Panel.History()->Clear();
    const QByteArray before = Saved(Panel);
    // Only objects that are still selected when the select notice arrives are freed.
    const TFlexNotifyEvent freeSelected = [](TFlexPanel* sender, TFlexControl* c, TFlexNotify notify) {
        if (notify == fnSelect && c && sender->IsSelected(c))
            c->Free();
    };
    Panel.OnNotify = freeSelected;
    // The new group is selected (and freed): its members stay.
    EXPECT_EQ(Panel.Group(), nullptr);
    EXPECT_EQ(Scheme()->GetChildCount(), 2);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    for (TFlexControlClass cls : {ControlClassOf<TTestPaintBox>(), ControlClassOf<TTestConnector>()}) {
        // Both a paint box and a connector are created by a drag; with the new object freed, the
        // tool mode must end as ftmSelect.
        Panel.SetCreatingControlClass(cls);
        Panel.MouseDown(mbLeft, ssLeft, 150, 150);
        Panel.MouseMove(ssLeft, 190, 170);
        Panel.MouseUp(mbLeft, 0, 190, 170);
        EXPECT_EQ(Panel.ToolMode(), ftmSelect);
        EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    }
    Panel.SetCreatingControlClass(nullptr);
    // The pasted copy is selected and so freed: the count stays at 2.
    Panel.PasteFromClipboard(true);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_EQ(Scheme()->GetChildCount(), 2);
    // The handler is removed before undoing, so undo's own selections free nothing.
    Panel.OnNotify = nullptr;
    while (Panel.History()->Undo()) {}
    EXPECT_TRUE(Saved(Panel) == before);

    // Each object put out of a group is selected (and freed, unrecorded):
    // the group goes empty.
    Panel.UnselectAll();
    // Both boxes are grouped while no handler is set, so the group is recorded normally.
    Panel.Select(Scheme()->GetChild(0));
    Panel.Select(Scheme()->GetChild(1));
    ASSERT_NE(Panel.Group(), nullptr);
    Panel.OnNotify = freeSelected;
    Panel.Ungroup();
    Panel.OnNotify = nullptr;
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_EQ(Scheme()->GetChildCount(), 0);
}

// Run plain, and with handlers of the panel's events that free objects: the
// one the mouse came over, a selected one when the tool mode changes, one
// that was just selected.
class FlexPanelGestureRandomTest : public FlexPanelGestureInterleaveTest, public ::testing::WithParamInterface<bool> {};

// 6000 random steps mix presses, moves and releases with commands, loads, zooms and handler frees;
// after every step no history group may be open outside a gesture, and at the end the document
// must save and load back to the same bytes and, in the plain run, undo to its start.
TEST_P(FlexPanelGestureRandomTest, CommandsDuringGesturesKeepTheDocumentSound)
{
    MakeDocument();
    // Handlers draw from their own generator, so their draws do not shift the picks drawn from
    // Random.
    std::mt19937 handlerRandom(7);
    // Always false in the plain run; otherwise true once in n calls on average.
    auto sometimes = [&](int n) { return GetParam() && handlerRandom() % unsigned(n) == 0; };
    // Frees only an object the panel owns whose parent's parent is the schemes list, a top-level
    // object of a scheme.
    auto freeTop = [&](TFlexControl* c) {
        if (c && c->Owner() == &Panel && c->Parent() && c->Parent()->Parent() == Panel.Schemes())
            c->Free();
    };
    Panel.OnMouseControlChange = [&](TFlexPanel* sender) {
        if (sometimes(6))
            freeTop(sender->MouseControl());
    };
    Panel.OnToolMode = [&](TFlexPanel* sender) {
        if (sometimes(6) && sender->GetSelectedCount() > 0)
            freeTop(sender->GetSelected(sender->GetSelectedCount() - 1));
    };
    Panel.OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify notify) {
        if (notify == fnSelect && c && Panel.IsSelected(c) && sometimes(20))
            freeTop(c);
    };
    Panel.History()->Clear();
    // A capacity this large means no step drops out of history, so undoing can reach start.
    Panel.History()->SetCapacity(1000000);
    Panel.DesignMode = true;
    // The bytes the document had when its history last began (loads clear it).
    QByteArray start = Saved(Panel);
    std::vector<QByteArray> snapshots{start};

    // Three of the six entries are null, so half the picks turn creation off.
    const TFlexControlClass classes[] = {nullptr, nullptr, nullptr, ControlClassOf<TTestPaintBox>(),
        ControlClassOf<TTestEditPath>(), ControlClassOf<TTestConnector>()};
    // Select and point edit appear twice, so they are picked twice as often.
    const int idleModes[] = {ftmSelect, ftmSelect, ftmMove, ftmResize, ftmZoom, ftmPointEdit, ftmPointEdit, ftmPan};
    // Scale 100 is three of the seven picks.
    const int32_t scales[] = {1, 25, 100, 100, 100, 400, 50000};
    bool pressed = false;
    int gestureCommands = 0;
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " mode " << Panel.ToolMode());
        TShiftState shift = 0;
        if (Pick(5) == 0)
            shift |= ssShift;
        if (Pick(5) == 0)
            shift |= ssCtrl;
        // Positions reach 20 px beyond each side of the client.
        const int x = Pick(Host.Client.Width() + 40) - 20;
        const int y = Pick(Host.Client.Height() + 40) - 20;
        const int what = Pick(100);
        // Read before the action, so the count below takes only commands begun inside a gesture.
        const bool inGesture = Panel.InGesture();
        // A press drawn while the button is already down falls through to the move branch.
        if (what < 20 && !pressed) {
            Panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), x, y);
            pressed = true;
        } else if (what < 55) {
            Panel.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, x, y);
        } else if (what < 68) {
            // A release happens even without a press, and always clears pressed.
            Panel.MouseUp(mbLeft, shift, x, y);
            pressed = false;
        } else if (what < 70) {
            Panel.KeyDown(Qt::Key_Escape, shift);
        } else if (what < 72) {
            Panel.DeleteSelected();
        } else if (what < 74) {
            // A handler frees an object: the one under the mouse, the one whose
            // points are edited, or any.
            TFlexControl* victim = Pick(3) == 0   ? Panel.MouseControl()
                                   : Pick(2) == 0 ? Panel.EditPointControl()
                                                  : AnyTopObject();
            if (victim && victim->Parent() && victim->Parent()->Parent() == Panel.Schemes())
                victim->Free();
        } else if (what < 77) {
            if (Pick(2) == 0)
                Panel.History()->Undo();
            else
                Panel.History()->Redo();
        } else if (what < 78) {
            // One load in three first saves the current bytes as a new snapshot; the load clears
            // history, so capacity is set again and start moves to the loaded bytes.
            if (Pick(3) == 0)
                snapshots.push_back(Saved(Panel));
            Load(Panel, snapshots[size_t(Pick(int(snapshots.size())))]);
            Panel.History()->SetCapacity(1000000);
            start = Saved(Panel);
        } else if (what < 80) {
            if (Pick(2) == 0)
                Panel.SetScale(scales[Pick(7)]);
            else
                Panel.ZoomToPoint(scales[Pick(7)]);
        } else if (what < 82) {
            Panel.ScrollBy(Pick(400) - 200, Pick(400) - 200);
        } else if (what < 84) {
            ExpectIndexAsPlainWalk(step);
        } else if (what < 85) {
            Panel.Duplicate(5000, 5000);
        } else if (what < 86) {
            Panel.Group();
        } else if (what < 87) {
            Panel.Ungroup();
        } else if (what < 89) {
            if (TFlexControl* c = AnyTopObject())
                Panel.Select(c);
        } else if (what < 90) {
            Panel.UnselectAll();
        } else if (what < 91) {
            Panel.CopyToClipboard();
        } else if (what < 92) {
            Panel.PasteFromClipboard(true);
        } else if (what < 94 && !pressed) {
            // While the button is down, picks from 92 to 95 fail this test and the next, and fall
            // to the snap toggle.
            Panel.SetCreatingControlClass(classes[Pick(6)]);
        } else if (what < 96 && !pressed) {
            Panel.SetToolMode(idleModes[Pick(8)]);
            Panel.TempTool = Pick(3) == 0;
        } else if (what < 97) {
            Panel.Grid()->SetSnapToGrid(!Panel.Grid()->GetSnapToGrid());
        } else if (what < 98) {
            // A new client from 100 x 80 up to 499 x 379.
            Host.Client = {0, 0, 100 + Pick(400), 80 + Pick(300)};
            Panel.ClientResized();
        } else if (what < 99) {
            if (Panel.Layers()->GetChildCount() > 0) {
                TFlexLayer* layer = Panel.Layers()->GetLayer(Pick(Panel.Layers()->GetChildCount()));
                if (Pick(2) == 0)
                    layer->SetVisible(!layer->GetVisible());
                else
                    layer->SetReadOnly(!layer->GetReadOnly());
            }
        } else {
            Panel.PaintWindow(Host.Client);
        }
        // Only actions from 68 upward count: commands, not presses, moves or releases.
        if (inGesture && what >= 68)
            ++gestureCommands;
        // Outside a gesture nothing may hold the history open.
        if (!Panel.InGesture()) {
            ASSERT_EQ(Panel.History()->OpenGroup(), nullptr) << "what " << what;
            ASSERT_EQ(Panel.History()->State(), hsIdle) << "what " << what;
        }
        ASSERT_FALSE(Panel.IsLoading());
        ASSERT_FALSE(Panel.IsSelectionUpdating());
    }
    // A final release and select mode end any gesture still running before the checks.
    Panel.MouseUp(mbLeft, 0, 10, 10);
    Panel.SetToolMode(ftmSelect);
    ASSERT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_GT(gestureCommands, 200);

    // Saved, loaded elsewhere and saved again: the same bytes.
    const QByteArray last = Saved(Panel);
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    Load(other, last);
    EXPECT_EQ(Saved(other), last);
    // Undone to where the history began: the bytes of then (a handler that
    // frees objects while a command holds the recording takes that back).
    while (Panel.History()->Undo()) {}
    const QByteArray undone = Saved(Panel);
    // In the FreeingHandlers run the undone bytes are taken but not compared.
    if (!GetParam()) {
        EXPECT_TRUE(undone == start) << undone.toStdString() << "\n----- start -----\n" << start.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FlexPanelGestureRandomTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
        // The two runs are named Plain and FreeingHandlers.
        return info.param ? std::string("FreeingHandlers") : std::string("Plain");
    });

} // namespace
