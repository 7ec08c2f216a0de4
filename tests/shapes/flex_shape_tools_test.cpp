// The editor panel's tools on the real shapes: a curve drawn by dragging its
// last point, and a random run of mouse and key input over boxes, ellipses
// and curves that undoes to the document it started from.

#include "shape_test_util.h"

#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_text.h"
#include "shapes/flex_triangle.h"
#include "shapes/shape_classes.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"

#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// The fixture registers the shape classes and gives the host a 320 x 240 client area. It also
// turns on design mode and counts errors reported through TUserFeedback instead of showing them.
class FlexShapeToolsTest : public ShapeTest {
protected:
    FlexShapeToolsTest()
    {
        RegisterShapeClasses();
        // The size is set before ClientResized, so the panel reads the new client area when it is
        // told about it.
        Host.Client = {0, 0, 320, 240};
        Panel.ClientResized();
        Panel.DesignMode = true;
        TUserFeedback::SetErrorHandler([this](const QString&) { ++Errors; });
    }
    // The handler captures this, so it is cleared before the fixture is destroyed; otherwise a
    // later report would reach a dead object.
    ~FlexShapeToolsTest() override { TUserFeedback::SetErrorHandler(nullptr); }
    // The number of error reports seen during the test. Tests expect it to stay 0.
    int Errors = 0;

    QByteArray Saved(TFlexPanel& panel)
    {
        // keep puts Modified back when the function returns, so a snapshot does not change the
        // flag that the panel reports.
        TValueRestorer<bool> keep(panel.Modified);
        return SaveDocumentBytes(panel, false);
    }
};

TEST_F(FlexShapeToolsTest, CurveIsDrawnByDraggingItsLastPoint)
{
    // The snapshot is taken before drawing, so undo can be compared with it byte for byte.
    const QByteArray before = Saved(Panel);
    Panel.SetCreatingControlClass(ControlClassOf<TFlexCurve>());
    EXPECT_EQ(Panel.Cursor(), TFlexCurve::GetCreateCursor());
    // Client pixels map to 1000 document units each here, so (50, 50) becomes (50000, 50000) and
    // (120, 90) becomes (120000, 90000).
    Panel.MouseMove(0, 50, 50);
    Panel.MouseDown(mbLeft, ssLeft, 50, 50);
    // The press both creates the curve and starts dragging its last point, which is why the tool
    // is already in point editing.
    EXPECT_EQ(Panel.ToolMode(), ftmPointEditing);
    EXPECT_EQ(Panel.Cursor(), TFlexCurve::GetCreateCursor());
    Panel.MouseMove(ssLeft, 90, 70);
    // The intermediate move to (90, 70) adds no point: only the start and the released end remain.
    Panel.MouseMove(ssLeft, 120, 90);
    Panel.MouseUp(mbLeft, 0, 120, 90);
    ASSERT_EQ(Panel.ActiveScheme()->GetChildCount(), 1);
    TFlexControl* curve = Panel.ActiveScheme()->GetChild(0);
    ASSERT_EQ(curve->GetPointCount(), 2);
    const TRect doc = curve->GetDocRect();
    // Curve points are relative to the control's rect, so the rect's Left and Top are added to get
    // document coordinates.
    auto at = [&](int i) { return TPoint{curve->GetPoint(i).X + doc.Left, curve->GetPoint(i).Y + doc.Top}; };
    EXPECT_EQ(at(0), (TPoint{50000, 50000}));
    EXPECT_EQ(at(1), (TPoint{120000, 90000}));
    // The whole drag is one history action.
    EXPECT_EQ(Panel.History()->GetAction(Panel.History()->ActionIndex())->Caption, QStringLiteral("Create control(s)"));
    const QByteArray drawn = Saved(Panel);
    // Undo returns exactly to the empty document, and redo reproduces the drawn one.
    Panel.History()->Undo();
    EXPECT_EQ(Saved(Panel), before);
    Panel.History()->Redo();
    EXPECT_EQ(Saved(Panel), drawn);
    EXPECT_EQ(Errors, 0);
}

TEST_F(FlexShapeToolsTest, RandomInputOverRealShapesUndoesToTheFirstDocument)
{
    New<TFlexBox>({20000, 20000, 80000, 60000});
    New<TFlexEllipse>({120000, 30000, 180000, 90000});
    auto* curve = New<TFlexCurve>({60000, 120000, 200000, 200000});
    // The curve is one Bezier segment: a node, two control points and an end node.
    curve->SetPointsEx(
        {{0, 0}, {40000, 0}, {80000, 40000}, {140000, 80000}}, {ptNode, ptControl, ptControl, ptEndNode});
    // The history is cleared so that undoing everything ends at first, not before the shapes were
    // made.
    Panel.History()->Clear();
    // The capacity is far above the 4000 steps, so no action is dropped and undo can reach the
    // start.
    Panel.History()->SetCapacity(1000000);
    Panel.AutoDragEnabled = true;
    const QByteArray first = Saved(Panel);

    // A fixed seed makes the run repeatable, so a failing step number always names the same input.
    std::mt19937 random(42);
    // pick(n) gives a value from 0 to n−1.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Three of the six entries are nullptr, so half the picks turn creation off.
    const TFlexControlClass classes[] = {nullptr, nullptr, nullptr, ControlClassOf<TFlexBox>(),
        ControlClassOf<TFlexEllipse>(), ControlClassOf<TFlexCurve>()};
    // Select and point editing are listed twice, so they come up twice as often as zoom or pan.
    const int idleModes[] = {ftmSelect, ftmSelect, ftmPointEdit, ftmPointEdit, ftmZoom, ftmPan};
    bool pressed = false;
    for (int step = 0; step < 4000; ++step) {
        TShiftState shift = 0;
        if (pick(4) == 0)
            shift |= ssShift;
        if (pick(4) == 0)
            shift |= ssCtrl;
        // x runs from −20 to 339 and y from −20 to 259, so the pointer also goes 20 pixels past
        // each edge of the 320 x 240 client.
        const int x = pick(360) - 20;
        const int y = pick(280) - 20;
        // While the button is held, a press falls through to a move. A release is sent even when
        // nothing is pressed. Class and mode changes (what 94 to 99) do nothing during a drag.
        const int what = pick(100);
        if (what < 25 && !pressed) {
            // ssLeft is added to a press and to the moves while pressed, so these count as drags.
            Panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), x, y);
            pressed = true;
        } else if (what < 70) {
            Panel.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, x, y);
        } else if (what < 88) {
            Panel.MouseUp(mbLeft, shift, x, y);
            pressed = false;
        } else if (what < 94) {
            // The key is Escape one time in three and Control otherwise.
            Panel.KeyDown(pick(3) == 0 ? Qt::Key_Escape : Qt::Key_Control, shift);
        } else if (what < 97 && !pressed) {
            Panel.SetCreatingControlClass(classes[pick(6)]);
        } else if (!pressed) {
            Panel.SetToolMode(idleModes[pick(6)]);
            Panel.Grid()->SetSnapToGrid(pick(2) == 0);
        }
        // Between gestures no history group may stay open: each gesture must close what it opened.
        // The step number locates the failure.
        if (!Panel.InGesture()) {
            ASSERT_EQ(Panel.History()->OpenGroup(), nullptr) << "step " << step;
        }
    }
    // The release and the return to select end any gesture that is still running before the
    // document is saved.
    Panel.MouseUp(mbLeft, 0, 10, 10);
    Panel.SetToolMode(ftmSelect);
    // More than 10 actions shows that the random input really edited the document.
    EXPECT_GT(Panel.History()->GetActionCount(), 10);
    const QByteArray last = Saved(Panel);
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    // The final document is loaded into a second panel, and saving it again must give the same
    // bytes.
    LoadDocumentBytes(other, last);
    EXPECT_EQ(Saved(other), last);
    // The loop undoes until Undo reports that nothing is left.
    while (Panel.History()->Undo()) {}
    const QByteArray undone = Saved(Panel);
    // Both documents are printed in full on failure, so the difference can be seen.
    EXPECT_TRUE(undone == first) << undone.toStdString() << "\n----- first -----\n" << first.toStdString();
}

TEST_F(FlexShapeToolsTest, CurveIsContinuedFromItsOpenEnd)
{
    auto* curve = New<TFlexCurve>({50000, 50000, 150000, 100000});
    // The open end is at document (150000, 100000), which is client (150, 100).
    curve->SetPointsEx({{0, 0}, {100000, 50000}}, {ptNode, ptEndNode});
    Panel.Select(curve);
    // Selecting the curve makes it the control whose points are edited, which continuation needs.
    ASSERT_EQ(Panel.EditPointControl(), curve);
    Panel.SetCreatingControlClass(ControlClassOf<TFlexCurve>());
    const int steps = Panel.History()->GetActionCount();
    Panel.MouseMove(0, 150, 100);
    // Hovering over the open end while the curve class is chosen switches the tool to
    // continuation.
    ASSERT_EQ(Panel.ToolMode(), ftmCurveContinue);
    Panel.MouseDown(mbLeft, ssLeft, 150, 100);
    Panel.MouseMove(ssLeft, 200, 60);
    Panel.MouseUp(mbLeft, 0, 200, 60);
    TPointArray points;
    TPointTypeArray types;
    curve->GetPointsEx(points, types);
    ASSERT_EQ(points.size(), 3u);
    // The old end becomes a plain node, and the new point is the end node.
    EXPECT_EQ(types, (TPointTypeArray{ptNode, ptNode, ptEndNode}));
    const TRect doc = curve->GetDocRect();
    EXPECT_EQ((TPoint{points[2].X + doc.Left, points[2].Y + doc.Top}), (TPoint{200000, 60000}));
    // The added point is a single history action.
    EXPECT_EQ(Panel.History()->GetActionCount(), steps + 1);
    Panel.History()->Undo();
    EXPECT_EQ(curve->GetPointCount(), 2);
    // The new point (200000, 60000) widened the rect's right edge from 150000 to 200000. Undo
    // brings back both the two points and the old rect.
    EXPECT_EQ(curve->GetDocRect(), (TRect{50000, 50000, 150000, 100000}));
}

// A connector the user goes on drawing from its free end keeps the point he
// put: the continuation turns "Always" routing to "Never" in the same step,
// so the next move of the linked box does not lay the path out again.
TEST_F(FlexShapeToolsTest, AContinuedConnectorKeepsItsPointsWhenALinkedObjectMoves)
{
    // The box's middle, (40000, 40000), is where the connector's first end links.
    auto* a = New<TFlexBox>({20000, 20000, 60000, 60000});
    Panel.SetCreatingControlClass(ControlClassOf<TFlexConnector>());
    Panel.MouseMove(0, 40, 40);
    Panel.MouseDown(mbLeft, ssLeft, 40, 40);
    Panel.MouseMove(ssLeft, 120, 80);
    Panel.MouseUp(mbLeft, 0, 120, 80);
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    auto* connector = dynamic_cast<TFlexConnector*>(Panel.GetSelected(0));
    ASSERT_NE(connector, nullptr);
    ASSERT_EQ(connector->LinkAProp->LinkedControl(), a);
    ASSERT_EQ(connector->LinkBProp->LinkedControl(), nullptr);
    // A freshly drawn connector starts with rmAlways.
    ASSERT_EQ(connector->GetRerouteMode(), rmAlways);
    // The history position is recorded so the continuation can be counted as a single step.
    const int steps = Panel.History()->ActionIndex();

    Panel.MouseMove(0, 120, 80);
    ASSERT_EQ(Panel.ToolMode(), ftmCurveContinue);
    Panel.MouseDown(mbLeft, ssLeft, 120, 80);
    Panel.MouseMove(ssLeft, 150, 140);
    Panel.MouseUp(mbLeft, 0, 150, 140);
    EXPECT_EQ(connector->GetRerouteMode(), rmNever);
    EXPECT_EQ(Panel.History()->ActionIndex(), steps + 1); // one step for the new point and the mode
    // Returns the connector's last point in document coordinates.
    auto ends = [&] {
        const TRect doc = connector->GetDocRect();
        const TPoint last = connector->GetPoint(connector->GetPointCount() - 1);
        return TPoint{last.X + doc.Left, last.Y + doc.Top};
    };
    const int count = connector->GetPointCount();
    EXPECT_EQ(ends(), (TPoint{150000, 140000}));

    // The box moves 10000 units right. With rmNever the connector keeps its point count and its
    // end.
    a->SetLeft(a->GetLeft() + 10000);
    EXPECT_EQ(connector->GetPointCount(), count);
    EXPECT_EQ(ends(), (TPoint{150000, 140000}));

    Panel.History()->Undo(); // the move
    Panel.History()->Undo(); // the continuation
    EXPECT_EQ(connector->GetRerouteMode(), rmAlways);
    EXPECT_EQ(Errors, 0);
}

TEST_F(FlexShapeToolsTest, ConnectorDrawnFromBoxToBoxLinksBothEnds)
{
    // The middles are a at (40000, 40000) and b at (220000, 120000).
    auto* a = New<TFlexBox>({20000, 20000, 60000, 60000});
    auto* b = New<TFlexBox>({200000, 100000, 240000, 140000});
    Panel.SetCreatingControlClass(ControlClassOf<TFlexConnector>());
    const QByteArray before = Saved(Panel);
    // The boxes' middles are link points.
    Panel.MouseMove(0, 40, 40);
    Panel.MouseDown(mbLeft, ssLeft, 40, 40);
    // The press alone creates and selects the connector and links its first end to a.
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    auto* connector = dynamic_cast<TFlexConnector*>(Panel.GetSelected(0));
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->LinkAProp->LinkedControl(), a);
    Panel.MouseMove(ssLeft, 120, 80);
    // The release at (221, 119) is one pixel off b's middle, but the end still takes the link
    // point (220000, 120000).
    Panel.MouseMove(ssLeft, 221, 119);
    Panel.MouseUp(mbLeft, 0, 221, 119);
    EXPECT_EQ(connector->LinkBProp->LinkedControl(), b);
    EXPECT_EQ(connector->LinkBProp->LinkPoint(), (TPoint{220000, 120000}));
    EXPECT_EQ(Panel.History()->GetAction(Panel.History()->ActionIndex())->Caption, QStringLiteral("Create control(s)"));
    // Moving the far box drags the connector's end along.
    Panel.UnselectAll();
    Panel.SetCreatingControlClass(nullptr);
    // (On its outline: an unfilled box is hit there.)
    Panel.MouseMove(0, 200, 130);
    // Client (200, 130) is on b's left edge at document x 200000.
    Panel.MouseDown(mbLeft, ssLeft, 200, 130);
    ASSERT_TRUE(Panel.IsSelected(b));
    Panel.MouseMove(ssLeft, 210, 150);
    Panel.MouseUp(mbLeft, 0, 210, 150);
    // The drag of (10, 20) pixels moves b by (10000, 20000), and the linked end goes with it to
    // (230000, 140000).
    EXPECT_EQ(connector->LinkBProp->LinkPoint(), (TPoint{230000, 140000}));
    // Two undos reverse the move and then the creation.
    Panel.History()->Undo();
    Panel.History()->Undo();
    EXPECT_EQ(Saved(Panel), before);
    EXPECT_EQ(Errors, 0);
}

// A layer that lets objects move but not resize still takes new objects: each
// has the size it is made with (not 0 x 0, which a load would turn into
// 1 x 1), is moved into place by the creating drag, and loads back as saved.
TEST_F(FlexShapeToolsTest, AnObjectMadeOnALayerThatLocksSizesHasItsFirstSize)
{
    // The new layer becomes active, so the objects made below are put on it.
    TFlexLayer* fixed = Panel.Layers()->NewLayer();
    fixed->SetResizable(false);
    Panel.SetActiveLayer(fixed);
    const TFlexControlClass classes[] = {ControlClassOf<TFlexBox>(), ControlClassOf<TFlexEllipse>(),
        ControlClassOf<TFlexText>(), ControlClassOf<TFlexRegularPolygon>(), ControlClassOf<TFlexTriangle>()};
    int x = 40;
    for (TFlexControlClass cls : classes) {
        SCOPED_TRACE(cls->Class->ClassName);
        Panel.SetCreatingControlClass(cls);
        // Each object is dragged 20 x 30 pixels.
        Panel.MouseMove(0, x, 50);
        Panel.MouseDown(mbLeft, ssLeft, x, 50);
        Panel.MouseMove(ssLeft, x + 20, 80);
        Panel.MouseUp(mbLeft, 0, x + 20, 80);
        // The next object starts 50 pixels further right, so its press lands past the previous
        // object.
        x += 50;
        ASSERT_FALSE(Panel.InGesture());
        // The object just made is taken as the only selected one.
        TFlexControl* made = Panel.GetSelectedCount() == 1 ? Panel.GetSelected(0) : nullptr;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ControlClass(), cls);
        EXPECT_EQ(made->Layer(), fixed);
        EXPECT_GT(made->GetWidth(), 0);
        EXPECT_GT(made->GetHeight(), 0);
    }
    const QByteArray saved = Saved(Panel);
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    LoadDocumentBytes(other, saved);
    // DocumentDifference returns an empty string when the two saves agree, and otherwise a
    // readable difference.
    EXPECT_EQ(DocumentDifference(Saved(other), saved), "");
}

} // namespace
