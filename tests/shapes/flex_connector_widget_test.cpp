// Drawing a connector with the mouse in the panel's window: from a link point
// of one box to a link point of another, then moving a box with the mouse;
// each gesture is one undo step.

#include "shape_test_util.h"
#include "vector/flex_view_test_util.h"

#include "shapes/flex_box.h"
#include "shapes/flex_connector.h"
#include "shapes/flex_curve.h"
#include "vector/flex_panel_view.h"
#include "vector/flex_tool_types.h"

#include <QApplication>
#include <QTest>

using namespace varnex;
using namespace varnex::test;

namespace {

class FlexConnectorWidgetTest : public FlexViewTest {
protected:
    FlexConnectorWidgetTest() : FlexViewTest(480, 360) {}

    TFlexBox* Box(const TRect& rect)
    {
        auto* box = TFlexBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        box->SetDocRect(rect);
        return box;
    }
    // A link point of the box in document units.
    static TPoint LinkPointOf(TFlexControl* box, int index)
    {
        const TPoint p = box->GetLinkPoint(index);
        const TRect r = box->GetDocRect();
        return {r.Left + p.X, r.Top + p.Y};
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mouseMove(Port(), from);
        QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Port(), (from * 2 + to) / 3);
        QTest::mouseMove(Port(), (from + to * 2) / 3);
        QTest::mouseMove(Port(), to);
        QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, to);
    }
};

TEST_F(FlexConnectorWidgetTest, DrawnFromLinkPointToLinkPointThenFollowsAMovedBox)
{
    TFlexBox* a = Box({20000, 20000, 60000, 60000});
    TFlexBox* b = Box({180000, 120000, 220000, 160000});
    const TPoint from = LinkPointOf(a, 3); // middle of the right side
    const TPoint to = LinkPointOf(b, 7);   // middle of the left side
    Panel.History()->Clear();

    Panel.SetCreatingControlClass(ControlClassOf<TFlexConnector>());
    Drag(At(from), At(to));
    auto* c = dynamic_cast<TFlexConnector*>(Panel.ActiveScheme()->GetChild(Panel.ActiveScheme()->GetChildCount() - 1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->LinkAProp->LinkedControl(), a);
    EXPECT_EQ(c->LinkBProp->LinkedControl(), b);
    TPointArray route = DocPoints(c);
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), from);
    EXPECT_EQ(route.back(), to);
    for (size_t i = 0; i + 1 < route.size(); ++i)
        EXPECT_TRUE(route[i].X == route[i + 1].X || route[i].Y == route[i + 1].Y) << i;
    // It leaves A to the right and enters B from the left, as both link points face.
    EXPECT_EQ(route[1].Y, from.Y);
    EXPECT_GT(route[1].X, from.X);
    EXPECT_EQ(route[route.size() - 2].Y, to.Y);
    EXPECT_LT(route[route.size() - 2].X, to.X);
    EXPECT_EQ(Panel.History()->GetActionCount(), 1);
    SaveScreenshot(View.grab().toImage(), QStringLiteral("connector_drawn"));
    // The drawing is one step: undone it goes, redone it comes back linked.
    const int children = Panel.ActiveScheme()->GetChildCount();
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), children - 1);
    ASSERT_TRUE(Panel.History()->Redo());
    ASSERT_EQ(Panel.ActiveScheme()->GetChildCount(), children);
    c = dynamic_cast<TFlexConnector*>(Panel.ActiveScheme()->GetChild(children - 1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->LinkAProp->LinkedControl(), a);
    EXPECT_EQ(c->LinkBProp->LinkedControl(), b);
    EXPECT_EQ(DocPoints(c), route);

    // Moving box B with the mouse pulls the connector's end along.
    Panel.SetCreatingControlClass(nullptr);
    Panel.SetToolMode(ftmSelect);
    Panel.UnselectAll();
    const TPoint inB{200000, 120000}; // on its outline: a box without a brush is hit there
    Drag(At(inB), At({inB.X + 20000, inB.Y + 40000}));
    const TPoint moved = LinkPointOf(b, 7);
    ASSERT_NE(moved, to);
    route = DocPoints(c);
    EXPECT_EQ(route.front(), from);
    EXPECT_EQ(route.back(), moved);
    EXPECT_EQ(Panel.History()->GetActionCount(), 2);
    SaveScreenshot(View.grab().toImage(), QStringLiteral("connector_after_move"));

    // One undo puts the box and the route back; redo moves both again.
    const TPointArray after = route;
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(LinkPointOf(b, 7), to);
    EXPECT_EQ(DocPoints(c).back(), to);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(DocPoints(c), after);
}

TEST_F(FlexConnectorWidgetTest, DrawnFromANodeOfACurveAndFollowsTheCurve)
{
    // A curve's link points are its nodes, in its own frame like a box's.
    auto* curve = TFlexCurve::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    curve->SetDocRect({30000, 30000, 70000, 70000});
    curve->SetPointsEx({{0, 0}, {40000, 20000}, {0, 40000}}, {ptNode, ptNode, ptEndNode});
    ASSERT_EQ(curve->GetDocRect().TopLeft(), (TPoint{30000, 30000}));
    ASSERT_EQ(curve->GetLinkPointCount(), 3);
    EXPECT_EQ(curve->GetLinkPoint(1), (TPoint{40000, 20000}));
    TFlexBox* b = Box({180000, 120000, 220000, 160000});
    const TPoint from = LinkPointOf(curve, 1); // the node that sticks out to the right
    ASSERT_EQ(from, (TPoint{70000, 50000}));
    const TPoint to = LinkPointOf(b, 7);
    Panel.History()->Clear();

    Panel.SetCreatingControlClass(ControlClassOf<TFlexConnector>());
    Drag(At(from), At(to));
    auto* c = dynamic_cast<TFlexConnector*>(Panel.ActiveScheme()->GetChild(Panel.ActiveScheme()->GetChildCount() - 1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->LinkAProp->LinkedControl(), curve);
    EXPECT_EQ(c->LinkBProp->LinkedControl(), b);
    TPointArray route = DocPoints(c);
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), from);
    EXPECT_EQ(route.back(), to);

    // The curve moved: the connector's end stays on the same node.
    Panel.SetCreatingControlClass(nullptr);
    curve->SetDocRect(OffsetRect(curve->GetDocRect(), 10000, -20000));
    const TPoint moved = LinkPointOf(curve, 1);
    ASSERT_EQ(moved, (TPoint{80000, 30000}));
    route = DocPoints(c);
    EXPECT_EQ(route.front(), moved);
    EXPECT_EQ(route.back(), to);
}

} // namespace
