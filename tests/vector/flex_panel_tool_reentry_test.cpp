// The panel's tool states reached again from inside themselves: handlers of
// the tool change, of the selection and of the object under the mouse undo,
// free objects, change the selection or the tool while a state's own handler
// runs, and the tool is changed or made current from outside at any point. Nothing
// crashes, no history group outlives its gesture, and the document still
// saves and loads back to the same bytes. A panel goes with a state current.

#include "flex_tools_test_util.h"

#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"
#include "vector/flex_tool_states.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

QByteArray SavedBytes(TFlexPanel& panel)
{
    TValueRestorer<bool> keep(panel.Modified);
    TMemoryStream stream;
    {
        std::unique_ptr<TFlexFiler> filer = panel.CreateFiler(stream, ppSave, false);
        panel.SaveToFiler(*filer, false);
    }
    return stream.ToByteArray();
}

void LoadBytes(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.LoadFromBytes(bytes);
    std::unique_ptr<TFlexFiler> filer = panel.CreateFiler(stream, ppLoad, false);
    panel.LoadFromFiler(*filer, 0);
}

// A handler may free any of them while it is made (then it is none).
void MakeDocument(TFlexPanel& panel)
{
    for (int i = 0; i < 6; ++i)
        if (auto* box = TTestBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer()))
            box->SetDocRect({20000 + i * 40000, 30000 + (i % 3) * 60000, 60000 + i * 40000, 70000 + (i % 3) * 60000});
    if (auto* link = TTestLinkBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer()))
        link->SetDocRect({150000, 20000, 190000, 50000});
    if (auto* path = TTestEditPath::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer())) {
        path->Points = {{0, 0}, {40000, 0}, {50000, 20000}, {70000, 40000}, {100000, 70000}};
        path->Types = {ptNode, ptControl, ptControl, ptNode, ptEndNode};
        path->SetDocRect({100000, 150000, 200000, 220000});
    }
    if (auto* connector = TTestConnector::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer())) {
        connector->Points = {{0, 0}, {80000, 30000}};
        connector->SetDocRect({10000, 200000, 90000, 230000});
    }
}

class FlexPanelToolReentryTest : public ::testing::TestWithParam<int> {
protected:
    FlexPanelToolReentryTest()
    {
        RegisterToolTestClasses();
        TUserFeedback::SetErrorHandler([](const QString&) {});
        Host.Client = {0, 0, Panel.DocWidth() / 1000, Panel.DocHeight() / 1000};
        Panel.ClientResized();
        Panel.DesignMode = true;
    }
    ~FlexPanelToolReentryTest() override { TUserFeedback::SetErrorHandler(nullptr); }
    TRecordingHost Host;
    TFlexPanel Panel{&Host};
    std::mt19937 Random{unsigned(GetParam())};
    int Pick(int n) { return int(Random() % unsigned(n)); }

    TFlexControl* AnyTopObject()
    {
        TFlexCustomScheme* scheme = Panel.ActiveScheme();
        if (!scheme || scheme->GetChildCount() == 0)
            return nullptr;
        return scheme->GetChild(Pick(scheme->GetChildCount()));
    }
    void FreeTop(TFlexControl* c)
    {
        // An object being made is not freed by these handlers: what a class's
        // own initialisation does after a handler freed the object is the
        // creation path's business, not the tools'.
        if (c && c->Owner() == &Panel && c->Parent() && c->Parent()->Parent() == Panel.Schemes() &&
            !c->HasState(fsCreating))
            c->Free();
    }

    // What a handler does from inside the panel: one thing at a time, at most
    // two handlers deep. (Handlers that release the mouse or press Escape
    // from inside can leave a gesture's history group open: not run here yet.)
    int Depth = 0;
    void Meddle(int chance)
    {
        if (Depth >= 2 || Pick(chance) != 0)
            return;
        ++Depth;
        TScopeGuard out([this] { --Depth; });
        switch (Pick(7)) {
        case 0: Panel.History()->Undo(); break;
        case 1: FreeTop(AnyTopObject()); break;
        case 2: FreeTop(Panel.EditPointControl()); break;
        case 3: FreeTop(Panel.MouseControl()); break;
        case 4: Panel.UnselectAll(); break;
        case 5: Panel.SetToolMode(Pick(ftmPanning + 1)); break;
        default:
            if (TFlexControl* c = AnyTopObject())
                Panel.Select(c);
            break;
        }
    }
};

TEST_P(FlexPanelToolReentryTest, HandlersThatFreeUndoOrSelectFromInsideKeepThePanelSound)
{
    MakeDocument(Panel);
    Panel.History()->Clear();
    Panel.History()->SetCapacity(1000000);
    Panel.OnToolMode = [this](TFlexPanel*) { Meddle(4); };
    Panel.OnMouseControlChange = [this](TFlexPanel*) { Meddle(6); };
    Panel.OnNotify = [this](TFlexPanel*, TFlexControl*, TFlexNotify) { Meddle(25); };
    Panel.OnUpdateCursor = [this](TFlexPanel*, int&) { Meddle(40); };

    const TFlexControlClass classes[] = {nullptr, nullptr, ControlClassOf<TTestBox>(), ControlClassOf<TTestEditPath>(),
        ControlClassOf<TTestConnector>()};
    bool pressed = false;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step << " mode " << Panel.ToolMode());
        TShiftState shift = 0;
        if (Pick(6) == 0)
            shift |= ssShift;
        if (Pick(6) == 0)
            shift |= ssCtrl;
        const int x = Pick(Host.Client.Width() + 40) - 20;
        const int y = Pick(Host.Client.Height() + 40) - 20;
        const int what = Pick(100);
        if (what < 22 && !pressed) {
            Panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), x, y);
            pressed = true;
        } else if (what < 60) {
            Panel.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, x, y);
        } else if (what < 75) {
            Panel.MouseUp(mbLeft, shift, x, y);
            pressed = false;
        } else if (what < 79) {
            Panel.KeyDown(Qt::Key_Escape, shift);
        } else if (what < 82) {
            Panel.History()->Undo();
        } else if (what < 84) {
            Panel.History()->Redo();
        } else if (what < 87) {
            // Any mode, made current from outside, in a gesture or not.
            if (Pick(2) == 0)
                Panel.SetToolMode(Pick(ftmPanning + 1));
            else
                Panel.SetToolState(Panel.CreateToolState(Pick(ftmPanning + 1)));
        } else if (what < 90 && !pressed) {
            Panel.SetCreatingControlClass(classes[Pick(5)]);
            Panel.TempTool = Pick(3) == 0;
        } else if (what < 92) {
            FreeTop(AnyTopObject());
        } else if (what < 93) {
            Panel.DeleteSelected();
        } else if (what < 94) {
            Panel.Grid()->SetSnapToGrid(!Panel.Grid()->GetSnapToGrid());
        } else if (what < 95) {
            Panel.PaintWindow(Host.Client);
        } else if (what < 97) {
            if (TFlexCustomScheme* scheme = Panel.ActiveScheme(); scheme && scheme->GetChildCount() < 3)
                MakeDocument(Panel);
        } else {
            Panel.SetScale(Pick(2) ? 100 : 50 + Pick(400));
        }
        if (!Panel.InGesture()) {
            ASSERT_EQ(Panel.History()->OpenGroup(), nullptr) << "what " << what;
        }
        ASSERT_FALSE(Panel.IsSelectionUpdating());
    }
    Panel.OnToolMode = nullptr;
    Panel.OnMouseControlChange = nullptr;
    Panel.OnNotify = nullptr;
    Panel.OnUpdateCursor = nullptr;
    Panel.MouseUp(mbLeft, 0, 10, 10);
    Panel.SetToolMode(ftmSelect);
    ASSERT_EQ(Panel.History()->OpenGroup(), nullptr);
    const QByteArray last = SavedBytes(Panel);
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    LoadBytes(other, last);
    EXPECT_EQ(SavedBytes(other), last);
    while (Panel.History()->Undo()) {}
}

INSTANTIATE_TEST_SUITE_P(Seeds, FlexPanelToolReentryTest, ::testing::Range(1, 9));

// A resize of the selection whose handler frees, when an object is told of
// its new rect, that object, the group it belongs to, or the member after
// it: the resize goes on with what is left, as one step.
TEST(FlexPanelResizeFreeTest, AHandlerFreesWhatTheResizeIsAbout)
{
    RegisterToolTestClasses();
    enum { Itself, ItsGroup, NextMember };
    for (int victim : {Itself, ItsGroup, NextMember}) {
        SCOPED_TRACE(victim);
        TRecordingHost host;
        TFlexPanel panel(&host);
        host.Client = {0, 0, 400, 300};
        panel.ClientResized();
        panel.DesignMode = true;
        TFlexControl* members[3] = {};
        for (int i = 0; i < 3; ++i) {
            members[i] = TTestBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            members[i]->SetDocRect({20000 + i * 30000, 20000, 40000 + i * 30000, 40000});
            panel.Select(members[i]);
        }
        TFlexControl* group = victim == Itself ? nullptr : panel.Group();
        if (victim != Itself) {
            ASSERT_NE(group, nullptr);
        }
        TFlexControl* first = victim == Itself ? members[0] : group->GetChild(0);
        const uint32_t firstId = first->GetID();
        bool freed = false;
        panel.OnNotify = [&](TFlexPanel* sender, TFlexControl* c, TFlexNotify notify) {
            if (freed || notify != fnRect || !c || c->GetID() != firstId)
                return;
            freed = true;
            TFlexControl* target = victim == Itself ? c : victim == ItsGroup ? c->Parent() : c->Parent()->GetChild(1);
            (void)sender;
            target->Free();
        };
        panel.ResizeSelection(20000, 10000, 8, false, false, false);
        panel.OnNotify = nullptr;
        EXPECT_TRUE(freed);
        EXPECT_EQ(panel.ToolMode(), ftmSelect);
        EXPECT_EQ(panel.History()->OpenGroup(), nullptr);
        EXPECT_EQ(panel.FindControlByID(firstId) == nullptr, victim != NextMember);
    }
}

// A rubber band over three objects whose selection handler frees, when the
// first is selected, the last: the band selects what is left.
TEST(FlexPanelBandFreeTest, AHandlerOfTheBandsSelectionFreesAnObjectInTheBand)
{
    RegisterToolTestClasses();
    TRecordingHost host;
    TFlexPanel panel(&host);
    host.Client = {0, 0, panel.DocWidth() / 1000, panel.DocHeight() / 1000};
    panel.ClientResized();
    panel.DesignMode = true;
    std::vector<TFlexControl*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(TTestBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer()));
        boxes.back()->SetDocRect({20000 + i * 30000, 20000, 40000 + i * 30000, 40000});
    }
    const uint32_t lastId = boxes[2]->GetID();
    panel.OnNotify = [&](TFlexPanel* sender, TFlexControl* c, TFlexNotify notify) {
        if (notify == fnSelect && c == boxes[0] && sender->FindControlByID(lastId))
            sender->FindControlByID(lastId)->Free();
    };
    panel.MouseMove(0, 5, 5);
    panel.MouseDown(mbLeft, ssLeft, 5, 5);
    EXPECT_EQ(panel.ToolMode(), ftmSelecting);
    panel.MouseMove(ssLeft, 75, 30);
    panel.MouseMove(ssLeft, 150, 60);
    EXPECT_FALSE(panel.RubberRect().IsEmpty());
    panel.MouseUp(mbLeft, 0, 150, 60);
    panel.OnNotify = nullptr;
    EXPECT_EQ(panel.FindControlByID(lastId), nullptr);
    EXPECT_EQ(panel.GetSelectedCount(), 2);
    EXPECT_EQ(panel.ToolMode(), ftmSelect);
}

// A panel freed in the middle of each gesture: nothing of it is touched after.
TEST(FlexPanelToolLifetimeTest, APanelGoesWithAGestureCurrent)
{
    RegisterToolTestClasses();
    const int gestures[] = {ftmSelecting, ftmZooming, ftmMoving, ftmResizing, ftmCreating, ftmPointSelecting,
        ftmPointEditing, ftmCurveMoving, ftmPanning};
    for (int mode : gestures) {
        SCOPED_TRACE(mode);
        TRecordingHost host;
        auto panel = std::make_unique<TFlexPanel>(&host);
        host.Client = {0, 0, 400, 300};
        panel->ClientResized();
        panel->DesignMode = true;
        MakeDocument(*panel);
        TFlexControl* path = panel->ActiveScheme()->GetChild(panel->ActiveScheme()->GetChildCount() - 2);
        panel->Select(path);
        panel->SetToolMode(ftmPointEdit);
        panel->MouseMove(0, 120, 160);
        panel->MouseDown(mbLeft, ssLeft, 120, 160);
        panel->SetToolMode(mode);
        panel->MouseMove(ssLeft, 150, 190);
        panel->OnToolMode = [](TFlexPanel* sender) { sender->History()->Undo(); };
        panel->OnNotify = [](TFlexPanel* sender, TFlexControl*, TFlexNotify) { sender->SetToolMode(ftmSelect); };
        panel.reset();
    }
}

} // namespace

// A handler changes the tool while the panel is changing it: the rubber band
// selects when it is left, and the selection handler makes another gesture
// current then (moving, resizing, dragging a point). The tool the handler
// asked for is the one that holds, the band selects once, and no history group
// outlives the gesture that opened it.
TEST(FlexPanelToolChangeInChangeTest, AHandlerMakesAGestureCurrentWhileTheBandIsLeft)
{
    RegisterToolTestClasses();
    for (int asked : {ftmMoving, ftmResizing, ftmPointEditing, ftmZooming, ftmPanning}) {
        SCOPED_TRACE(asked);
        TRecordingHost host;
        TFlexPanel panel(&host);
        host.Client = {0, 0, panel.DocWidth() / 1000, panel.DocHeight() / 1000};
        panel.ClientResized();
        panel.DesignMode = true;
        std::vector<TFlexControl*> boxes;
        for (int i = 0; i < 3; ++i) {
            boxes.push_back(TTestBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer()));
            boxes.back()->SetDocRect({20000 + i * 30000, 20000, 40000 + i * 30000, 40000});
        }
        panel.History()->Clear();
        bool asking = true;
        panel.OnNotify = [&](TFlexPanel* sender, TFlexControl*, TFlexNotify notify) {
            if (notify == fnSelect && asking) {
                asking = false;
                sender->SetToolMode(asked);
            }
        };
        panel.MouseMove(0, 5, 5);
        panel.MouseDown(mbLeft, ssLeft, 5, 5);
        ASSERT_EQ(panel.ToolMode(), ftmSelecting);
        panel.MouseMove(ssLeft, 150, 60);
        panel.MouseUp(mbLeft, 0, 150, 60);
        panel.OnNotify = nullptr;
        EXPECT_FALSE(asking);
        EXPECT_EQ(panel.GetSelectedCount(), 3);
        EXPECT_EQ(panel.ToolMode(), asked);
        // The gesture ends with the next release of the button.
        panel.MouseUp(mbLeft, 0, 150, 60);
        EXPECT_FALSE(panel.InGesture());
        EXPECT_EQ(panel.History()->OpenGroup(), nullptr);
        for (TFlexControl* box : boxes)
            EXPECT_FALSE(box->HasState(fsResizing));
    }
}
