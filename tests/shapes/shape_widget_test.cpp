// Each shape drawn with the mouse in the panel's window (offscreen, QTest
// events): created by a drag in the creation tool, resized by a marker, and
// both steps undone and redone.

#include "vector/flex_test_util.h"
#include "vector/flex_view_test_util.h"

#include "platform/cursors.h"
#include "shapes/flex_box.h"
#include "shapes/flex_ellipse.h"
#include "shapes/flex_picture.h"
#include "shapes/flex_regular_polygon.h"
#include "shapes/flex_triangle.h"
#include "vector/flex_panel_view.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace varnex;
using namespace varnex::test;

namespace {

// The name labels the test instance and the saved screenshot file.
struct TWidgetCase {
    const char* Name;
    TFlexControlClass Class;
};

class ShapeWidgetBase : public FlexViewTest {
protected:
    // Presses at from, moves through the midpoint to to, runs whilePressed with the button still
    // held, then releases at to. The midpoint move gives the tool a move event between press and
    // end.
    void Drag(QPoint from, QPoint to, const std::function<void()>& whilePressed = {})
    {
        QTest::mouseMove(Port(), from);
        QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Port(), (from + to) / 2);
        QTest::mouseMove(Port(), to);
        if (whilePressed)
            whilePressed();
        QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, to);
    }
    int Steps() { return Panel.History()->GetActionCount(); }
    QString LastCaption()
    {
        // An index below 0 means no current action, and an empty caption is returned.
        const int index = Panel.History()->ActionIndex();
        return index >= 0 ? Panel.History()->GetAction(index)->Caption : QString();
    }
    // This relies on the panel having an active scheme.
    int Shapes() { return Panel.ActiveScheme()->GetChildCount(); }
};

class ShapeWidgetTest : public ShapeWidgetBase, public ::testing::WithParamInterface<TWidgetCase> {};

TEST_P(ShapeWidgetTest, DrawnWithTheMouseResizedUndoneAndRedone)
{
    const TWidgetCase& c = GetParam();
    Panel.SetCreatingControlClass(c.Class);
    const int steps = Steps();
    int during = -1;
    // The cursor is read while the button is still down, in the middle of the creation drag.
    Drag(At(30000, 40000), At(110000, 100000), [&] { during = Panel.Cursor(); });
    EXPECT_EQ(during, c.Class->GetCreateCursor());
    ASSERT_EQ(Shapes(), 1);
    TFlexControl* shape = Panel.ActiveScheme()->GetChild(0);
    EXPECT_EQ(shape->ControlClass(), c.Class);
    const TRect created = shape->GetDocRect();
    // The expected right and bottom lie 1000 units past the release point (110000, 100000).
    EXPECT_EQ(created, (TRect{30000, 40000, 111000, 101000}));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Create control(s)"));
    // The creation class is cleared, so the next drag works on the selection instead of making a
    // new shape.
    Panel.SetCreatingControlClass(nullptr);

    // The new shape is selected: its bottom right marker resizes it.
    ASSERT_TRUE(Panel.IsSelected(shape));
    const TRect pixels = Panel.DocToClientRect(created);
    // The marker is looked for 5 pixels beyond the pixel rectangle's bottom-right corner.
    const QPoint marker(pixels.Right + 5, pixels.Bottom + 5);
    Drag(marker, marker + QPoint(30, 20));
    const TRect resized = shape->GetDocRect();
    // A 30 by 20 pixel drag moves the right edge from 111000 to 142000 and the bottom from 101000
    // to 122000.
    EXPECT_EQ(resized, (TRect{30000, 40000, 142000, 122000})); // as the panel sizes any object
    ASSERT_EQ(Steps(), steps + 2);
    // The window is grabbed after the resize and saved as a PNG named after the case. mkpath first
    // creates the folder.
    const QImage picture = View.grab().toImage();
    const QString dir = QStringLiteral(VARNEX_TEST_OUTPUT "/shapes");
    QDir().mkpath(dir);
    picture.save(dir + QStringLiteral("/widget_%1.png").arg(QLatin1String(c.Name)));

    // Undo runs in reverse order: first the resize, then the creation. Redo then repeats them in
    // order.
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(shape->GetDocRect(), created);
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Shapes(), 0);
    ASSERT_TRUE(Panel.History()->Redo());
    ASSERT_EQ(Shapes(), 1);
    // The creation was undone, so the shape is fetched from the scheme again instead of using the
    // old pointer.
    shape = Panel.ActiveScheme()->GetChild(0);
    EXPECT_EQ(shape->GetDocRect(), created);
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_EQ(shape->GetDocRect(), resized);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeWidgetTest,
    ::testing::Values(TWidgetCase{"Box", ControlClassOf<TFlexBox>()},
        TWidgetCase{"Ellipse", ControlClassOf<TFlexEllipse>()}, TWidgetCase{"Picture", ControlClassOf<TFlexPicture>()},
        TWidgetCase{"RegularPolygon", ControlClassOf<TFlexRegularPolygon>()},
        TWidgetCase{"Triangle", ControlClassOf<TFlexTriangle>()}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

class EllipseWidgetTest : public ShapeWidgetBase {};

TEST_F(EllipseWidgetTest, DraggingAnEndPointMakesAnArcInOneStep)
{
    // The ellipse is made in code and the history is cleared, so only the drag's action is
    // counted.
    auto* e = TFlexEllipse::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    e->SetDocRect({40000, 40000, 140000, 100000});
    Panel.History()->Clear();
    Panel.Select(e);
    Panel.SetToolMode(ftmPointEdit);
    // Both ends lie at the right middle; the second one is dragged up to the top.
    Drag(At(140000, 70000), At(90000, 20000));
    // The axes stay the same, and whichever angle is not zero must be 90000.
    EXPECT_TRUE(e->ArcMode());
    EXPECT_EQ(e->GetDocAxes(), (TRect{40000, 40000, 140000, 100000}));
    const int32_t moved = e->GetBeginAngle() != 0 ? e->GetBeginAngle() : e->GetEndAngle();
    EXPECT_EQ(moved, 90000);
    // The whole drag records exactly one history step.
    ASSERT_EQ(Steps(), 1);
    ASSERT_TRUE(Panel.History()->Undo());
    // Undo turns arc mode off and gives back the rectangle.
    EXPECT_FALSE(e->ArcMode());
    EXPECT_EQ(e->GetDocRect(), (TRect{40000, 40000, 140000, 100000}));
    ASSERT_TRUE(Panel.History()->Redo());
    EXPECT_TRUE(e->ArcMode());
}

} // namespace
