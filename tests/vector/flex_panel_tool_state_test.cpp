// Tools of a derived panel: a line drawn point by point (a point drag that
// goes on after each release) handed out for the point-drag mode, and an
// object dragged by itself, made the current tool by the panel's own
// selection tool on a press. Each is a class of its own; the panel's mouse
// handling is not touched.

#include "flex_tools_test_util.h"

#include "vector/flex_history.h"
#include "vector/flex_tool_states.h"

using namespace varnex;
using namespace varnex::test;

namespace {

constexpr int Esc = Qt::Key_Escape;

// Draws a line point by point: every release leaves a bend where it is and
// drags a new end; Escape ends the line (the drawing tool stays chosen).
class TPointByPointTool : public TFlexPointDragTool {
public:
    using TFlexPointDragTool::TFlexPointDragTool;
    int Releases = 0;
    bool MouseUp() override
    {
        ++Releases;
        TFlexPanel& p = Panel();
        TFlexControl* c = p.EditPointControl();
        if (!c)
            return true;
        const int last = c->GetPointCount() - 1;
        const TPoint end = c->GetPoint(last);
        c->SetPointType(last, ptNode);
        const int added = c->InsertPoint(last + 1, end);
        c->SetPointType(added, ptEndNode);
        p.StartEditPointDrag(c, added, p.MousePoint().X, p.MousePoint().Y);
        return false;
    }
    bool KeyDown(int key, TShiftState) override
    {
        if (key != Esc)
            return false;
        Panel().SetToolMode(Panel().PrevToolMode());
        return true;
    }
};

// Moves the one object pressed on by itself; on release it is unselected.
class TDragAloneTool : public TFlexMoveTool {
public:
    using TFlexMoveTool::TFlexMoveTool;
    void Leave(bool cancelled) override
    {
        TFlexMoveTool::Leave(cancelled);
        Panel().UnselectAll();
    }
};

// The selection tool of a panel whose objects of one class are dragged by
// themselves: a press on one makes it the only selected object and moves it.
class TAloneSelectTool : public TFlexSelectTool {
public:
    TAloneSelectTool(TFlexPanel& panel, TFlexControlClass alone) : TFlexSelectTool(panel), Alone(alone) {}
    TFlexControlClass Alone;
    void MouseDown(TShiftState shift) override
    {
        TFlexPanel& p = Panel();
        TFlexControl* found = p.FindControlAtPoint(p.MousePoint().X, p.MousePoint().Y);
        if (!found || found->ControlClass() != Alone) {
            TFlexSelectTool::MouseDown(shift);
            return;
        }
        p.UnselectAll();
        p.Select(found);
        p.SetToolState(std::make_unique<TDragAloneTool>(p));
    }
};

class TDrawingPanel : public TFlexPanel {
public:
    using TFlexPanel::TFlexPanel;
    TPointByPointTool* Drawing = nullptr;
    // Objects of this class are dragged by themselves.
    TFlexControlClass Alone = nullptr;

    std::unique_ptr<TFlexToolState> CreateToolState(int mode) override
    {
        if (mode == ftmPointEditing && CreatingControlClass() == ControlClassOf<TTestConnector>() &&
            PrevToolMode() != ftmPointEdit) {
            auto tool = std::make_unique<TPointByPointTool>(*this);
            Drawing = tool.get();
            return tool;
        }
        if (mode == ftmSelect && Alone)
            return std::make_unique<TAloneSelectTool>(*this, Alone);
        return TFlexPanel::CreateToolState(mode);
    }
};

class FlexPanelToolStateTest : public ::testing::Test {
protected:
    FlexPanelToolStateTest()
    {
        RegisterToolTestClasses();
        Host.Client = {0, 0, Panel.DocWidth() / 1000, Panel.DocHeight() / 1000};
        Panel.ClientResized();
        Panel.DesignMode = true;
    }
    TRecordingHost Host;
    TDrawingPanel Panel{&Host};

    void Press(int x, int y) { Panel.MouseDown(mbLeft, ssLeft, x, y); }
    void Move(int x, int y, TShiftState shift = ssLeft) { Panel.MouseMove(shift, x, y); }
    void Release(int x, int y) { Panel.MouseUp(mbLeft, 0, x, y); }
    int Steps() { return Panel.History()->GetActionCount(); }
    TPointArray DocPoints(TFlexControl* c)
    {
        TPointArray points;
        const TRect doc = c->GetDocRect();
        for (int i = 0; i < c->GetPointCount(); ++i)
            points.push_back({c->GetPoint(i).X + doc.Left, c->GetPoint(i).Y + doc.Top});
        return points;
    }
};

TEST_F(FlexPanelToolStateTest, ADerivedToolDrawsALinePointByPointAsOneStep)
{
    Panel.SetCreatingControlClass(ControlClassOf<TTestConnector>());
    const int steps = Steps();
    Move(100, 100, 0);
    Press(100, 100);
    ASSERT_NE(Panel.Drawing, nullptr);
    EXPECT_EQ(Panel.ToolState(), Panel.Drawing);
    EXPECT_EQ(Panel.ToolMode(), ftmPointEditing);
    auto* line = dynamic_cast<TTestConnector*>(Panel.EditPointControl());
    ASSERT_NE(line, nullptr);

    // Each release leaves a bend and the drawing goes on; presses meanwhile start nothing.
    Move(150, 100);
    Release(150, 100);
    EXPECT_EQ(Panel.ToolMode(), ftmPointEditing);
    EXPECT_EQ(line->GetPointCount(), 3);
    Press(150, 100);
    Move(150, 160);
    Release(150, 160);
    Move(200, 160, 0);
    EXPECT_EQ(Panel.Drawing->Releases, 2);
    EXPECT_EQ(DocPoints(line), (TPointArray{{100000, 100000}, {150000, 100000}, {150000, 160000}, {200000, 160000}}));
    EXPECT_EQ(line->Types.back(), ptEndNode);

    // Escape ends the line; the drawing tool stays chosen for the next one.
    Panel.KeyDown(Esc, 0);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    EXPECT_FALSE(Panel.InGesture());
    EXPECT_EQ(Panel.CreatingControlClass(), ControlClassOf<TTestConnector>());
    EXPECT_EQ(DocPoints(line).size(), 4u);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Panel.History()->GetAction(Panel.History()->ActionIndex())->Caption, QStringLiteral("Create control(s)"));
    const uint32_t id = line->GetID();
    Panel.History()->Undo();
    EXPECT_EQ(Panel.FindControlByID(id), nullptr);
}

TEST_F(FlexPanelToolStateTest, AToolMadeCurrentFromAPressMovesOneObjectAndEnds)
{
    Panel.Alone = ControlClassOf<TTestLinkBox>();
    Panel.SetToolMode(ftmPan);
    Panel.SetToolMode(ftmSelect);
    auto* box = TTestBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    box->SetDocRect({20000, 20000, 60000, 60000});
    auto* alone = TTestLinkBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    alone->SetDocRect({100000, 100000, 120000, 110000});
    Panel.Select(box);
    int toolChanges = 0;
    Panel.OnToolMode = [&](TFlexPanel*) { ++toolChanges; };
    const int steps = Steps();

    Move(105, 105, 0);
    Press(105, 105);
    EXPECT_TRUE(dynamic_cast<TDragAloneTool*>(Panel.ToolState()));
    EXPECT_EQ(Panel.ToolMode(), ftmMoving);
    EXPECT_TRUE(Panel.InGesture());
    EXPECT_EQ(toolChanges, 1);
    EXPECT_EQ(Panel.MouseDownPoint(), (TPoint{105, 105}));
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    EXPECT_EQ(Panel.GetSelected(0), alone);
    Move(115, 125);
    Release(115, 125);

    EXPECT_EQ(alone->GetDocRect(), (TRect{110000, 120000, 130000, 130000}));
    EXPECT_EQ(box->GetDocRect(), (TRect{20000, 20000, 60000, 60000}));
    EXPECT_EQ(Panel.GetSelectedCount(), 0);
    EXPECT_FALSE(Panel.InGesture());
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    ASSERT_EQ(Steps(), steps + 1);
    Panel.History()->Undo();
    EXPECT_EQ(alone->GetDocRect(), (TRect{100000, 100000, 120000, 110000}));
}

TEST_F(FlexPanelToolStateTest, EscapeTakesBackACustomGestureLikeTheOwnOnes)
{
    Panel.Alone = ControlClassOf<TTestLinkBox>();
    Panel.SetToolMode(ftmPan);
    Panel.SetToolMode(ftmSelect);
    auto* alone = TTestLinkBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    alone->SetDocRect({100000, 100000, 120000, 110000});
    const int steps = Steps();
    Move(105, 105, 0);
    Press(105, 105);
    Move(140, 140);
    EXPECT_NE(alone->GetDocRect(), (TRect{100000, 100000, 120000, 110000}));
    Panel.KeyDown(Esc, ssLeft);
    EXPECT_EQ(alone->GetDocRect(), (TRect{100000, 100000, 120000, 110000}));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
}

// A tool of another panel is refused; a mode's state that cannot be entered
// leaves the current one.
TEST_F(FlexPanelToolStateTest, ForeignAndUnenterableToolsChangeNothing)
{
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    TFlexToolState* before = Panel.ToolState();
    Panel.SetToolState(std::make_unique<TFlexPanTool>(other));
    Panel.SetToolState(nullptr);
    EXPECT_EQ(Panel.ToolState(), before);
    Panel.SetToolMode(ftmCurveMoving); // no edit-point object, no segment
    EXPECT_EQ(Panel.ToolState(), before);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    Panel.SetToolMode(ftmPan);
    EXPECT_TRUE(dynamic_cast<TFlexPanTool*>(Panel.ToolState()));
    EXPECT_EQ(Panel.ToolMode(), ftmPan);
}

} // namespace
