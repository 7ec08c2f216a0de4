// The panel's window driven by QTest mouse and key events, offscreen: each
// tool mode's gesture from press to release, what it changes, its one undo
// step and the cursor the window shows; Escape; a screenshot of the markers,
// edit points and a rubber band.

#include "flex_paint_test_util.h"
#include "flex_tools_test_util.h"
#include "flex_view_test_util.h"

#include "platform/cursors.h"
#include "platform/user_feedback.h"
#include "vector/editor_cursors.h"
#include "vector/flex_panel_view.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using namespace varnex;
using namespace varnex::test;

namespace {

// Every message reported through TUserFeedback is gathered in Errors, so a test can check that a
// gesture reported nothing.
class FlexPanelViewToolsTest : public FlexViewTest {
protected:
    FlexPanelViewToolsTest()
    {
        RegisterPaintTestClasses();
        RegisterToolTestClasses();
        // The handler captures this, so the destructor resets it before Errors goes away.
        TUserFeedback::SetErrorHandler([this](const QString& message) { Errors.push_back(message); });
    }
    ~FlexPanelViewToolsTest() override { TUserFeedback::SetErrorHandler(nullptr); }

    std::vector<QString> Errors;

    TTestPaintBox* Box(TRect rect, TColor color = clRed)
    {
        // Boxes go on the active scheme and layer, so they are what the tools see and hit.
        auto* box = TTestPaintBox::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        box->SetDocRect(rect);
        box->FillColor = color;
        return box;
    }
    // Press, move in steps and release with the left button.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        const std::function<void()>& whilePressed = {})
    {
        // The move comes before the press, so the hover has already chosen the tool the press acts
        // on; a hover over a marker alone switches to ftmResize.
        QTest::mouseMove(Port(), from);
        QTest::mousePress(Port(), Qt::LeftButton, modifiers, from);
        // A move to the midpoint gives the gesture an intermediate step between press and release.
        QTest::mouseMove(Port(), (from + to) / 2);
        QTest::mouseMove(Port(), to);
        // whilePressed runs after the last move and before the release, so it sees the cursor of
        // the running gesture or can cancel it.
        if (whilePressed)
            whilePressed();
        QTest::mouseRelease(Port(), Qt::LeftButton, modifiers, to);
    }
    Qt::CursorShape Shape() { return Port()->cursor().shape(); }
    // Maps a cursor id through TScreenCursors to a Qt shape, so it compares with Shape().
    static Qt::CursorShape ShapeOf(int cursor) { return TScreenCursors::Get(cursor).shape(); }
    // Tests compare this count before and after a gesture to require exactly one undo step.
    int Steps() { return Panel.History()->GetActionCount(); }
    QString LastCaption()
    {
        const int index = Panel.History()->ActionIndex();
        // A negative index, meaning no current action, yields an empty caption.
        return index >= 0 ? Panel.History()->GetAction(index)->Caption : QString();
    }
};

TEST_F(FlexPanelViewToolsTest, MoveGestureMovesTheObjectAsOneStepUnderTheSizeAllCursor)
{
    TTestPaintBox* box = Box({50000, 50000, 100000, 100000});
    const int steps = Steps();
    Qt::CursorShape during = Qt::ArrowCursor;
    Drag(At(60000, 60000), At(80000, 90000), Qt::NoModifier, [&] { during = Shape(); });
    EXPECT_EQ(during, Qt::SizeAllCursor);
    EXPECT_TRUE(Panel.IsSelected(box));
    // The drag goes from (60000, 60000) to (80000, 90000), an offset of (20000, 30000), so (50000,
    // 50000)-(100000, 100000) becomes (70000, 80000)-(120000, 130000).
    EXPECT_EQ(box->GetDocRect(), (TRect{70000, 80000, 120000, 130000}));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Size/move control(s)"));
    // One undo restores the whole move, so the intermediate moves were not separate steps.
    Panel.History()->Undo();
    EXPECT_EQ(box->GetDocRect(), (TRect{50000, 50000, 100000, 100000}));
}

TEST_F(FlexPanelViewToolsTest, RubberBandSelectsWhatItSurrounds)
{
    TTestPaintBox* a = Box({20000, 20000, 40000, 40000});
    TTestPaintBox* b = Box({60000, 20000, 80000, 40000});
    TTestPaintBox* c = Box({200000, 20000, 220000, 40000});
    const int steps = Steps();
    // The band (10000, 10000)-(90000, 50000) surrounds a and b; c starts at 200000, outside it.
    Drag(At(10000, 10000), At(90000, 50000));
    EXPECT_TRUE(Panel.IsSelected(a));
    EXPECT_TRUE(Panel.IsSelected(b));
    EXPECT_FALSE(Panel.IsSelected(c));
    EXPECT_EQ(Steps(), steps); // selecting is not a document change
}

TEST_F(FlexPanelViewToolsTest, ResizeByTheBottomRightMarker)
{
    TTestPaintBox* box = Box({100000, 100000, 200000, 150000});
    Panel.Select(box);
    const TRect pixels = Panel.DocToClientRect(box->GetDocRect());
    // Five pixels past the pixel corner lies inside the bottom-right marker, so the hover alone
    // makes the resize tool current.
    const QPoint marker(pixels.Right + 5, pixels.Bottom + 5);
    QTest::mouseMove(Port(), marker);
    EXPECT_EQ(Panel.ToolMode(), ftmResize);
    EXPECT_EQ(Shape(), Qt::SizeFDiagCursor);
    const int steps = Steps();
    Drag(marker, marker + QPoint(20, 10));
    // Only the right and bottom edges move; left and top stay at 100000.
    EXPECT_EQ(box->GetDocRect(), (TRect{100000, 100000, 221000, 161000}));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Size/move control(s)"));
}

TEST_F(FlexPanelViewToolsTest, CreationDrawsAnObjectOfThePaletteClass)
{
    Panel.SetCreatingControlClass(ControlClassOf<TTestPaintBox>());
    const int steps = Steps();
    Qt::CursorShape during = Qt::ArrowCursor;
    Drag(At(30000, 40000), At(70000, 60000), Qt::NoModifier, [&] { during = Shape(); });
    // While it is drawing, the window shows the create cursor of the palette class.
    EXPECT_EQ(during, ShapeOf(TTestPaintBox::GetCreateCursor()));
    ASSERT_EQ(Panel.ActiveScheme()->GetChildCount(), 1);
    EXPECT_EQ(Panel.ActiveScheme()->GetChild(0)->GetDocRect(), (TRect{30000, 40000, 71000, 61000}));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Create control(s)"));
    // Undo removes the created object again, leaving the scheme empty.
    Panel.History()->Undo();
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 0);
}

TEST_F(FlexPanelViewToolsTest, ZoomClickAndCtrlWithoutAMove)
{
    Panel.SetToolMode(ftmZoom);
    const QPoint p = At(100000, 80000);
    QTest::mouseMove(Port(), p);
    EXPECT_EQ(Shape(), ShapeOf(crZoomInCursor));
    // The key goes to the view, not the port, and the panel's cursor follows it while Ctrl is
    // held.
    QTest::keyPress(&View, Qt::Key_Control);
    EXPECT_EQ(Panel.Cursor(), crZoomOutCursor);
    QTest::keyRelease(&View, Qt::Key_Control);
    EXPECT_EQ(Panel.Cursor(), crZoomInCursor);
    QTest::mouseClick(Port(), Qt::LeftButton, Qt::NoModifier, p);
    // A click without a move zooms in to 200; the zoom tool stays current afterwards.
    EXPECT_EQ(Panel.Scale(), 200);
    EXPECT_EQ(Panel.ToolMode(), ftmZoom);
}

TEST_F(FlexPanelViewToolsTest, PanDragsTheScrollBars)
{
    Panel.SetScale(400);
    View.horizontalScrollBar()->setValue(200);
    View.verticalScrollBar()->setValue(200);
    Panel.SetToolMode(ftmPan);
    Qt::CursorShape during = Qt::ArrowCursor;
    // These are raw pixel points rather than At(), because the document moves under the mouse
    // while panning.
    Drag({200, 150}, {150, 100}, Qt::NoModifier, [&] { during = Shape(); });
    EXPECT_EQ(during, ShapeOf(crPanningCursor));
    // Dragging by (-50, -50) pixels moves both bars from 200 to 250, against the direction of the
    // drag.
    EXPECT_EQ(View.horizontalScrollBar()->value(), 250);
    EXPECT_EQ(View.verticalScrollBar()->value(), 250);
    // After the release the cursor goes back to the pan tool's idle cursor.
    EXPECT_EQ(Shape(), ShapeOf(crPanCursor));
}

TEST_F(FlexPanelViewToolsTest, PointDragEditsThePath)
{
    auto* path = TTestEditPath::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    path->SetDocRect({100000, 100000, 150000, 150000});
    // Points are relative to the path's top-left, so point 1 (50000, 0) sits at document (150000,
    // 100000), where the drag starts.
    path->Points = {{0, 0}, {50000, 0}, {50000, 50000}};
    path->Types = {ptNode, ptNode, ptEndNode};
    Panel.Select(path);
    Panel.SetToolMode(ftmPointEdit);
    const int steps = Steps();
    Qt::CursorShape during = Qt::ArrowCursor;
    Drag(At(150000, 100000), At(170000, 90000), Qt::NoModifier, [&] { during = Shape(); });
    EXPECT_EQ(during, ShapeOf(crShapeMoveCursor));
    // The drag offset (20000, -10000) moves point 1 from (50000, 0) to (70000, -10000).
    EXPECT_EQ(path->Points[1], (TPoint{70000, -10000}));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Change control(s) points"));
}

TEST_F(FlexPanelViewToolsTest, EscapeInTheMiddleOfAMoveLeavesTheObjectWhereItWas)
{
    TTestPaintBox* box = Box({50000, 50000, 100000, 100000});
    const int steps = Steps();
    Drag(At(60000, 60000), At(90000, 90000), Qt::NoModifier, [&] {
        // The box already moves during the gesture, so Escape has something to undo.
        EXPECT_NE(box->GetLeft(), 50000);
        QTest::keyClick(&View, Qt::Key_Escape);
    });
    EXPECT_EQ(box->GetDocRect(), (TRect{50000, 50000, 100000, 100000}));
    // After Escape the release changes nothing and leaves no history step.
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Panel.InGesture());
}

TEST_F(FlexPanelViewToolsTest, ScreenshotOfMarkersPointsAndBand)
{
    Box({20000, 20000, 80000, 60000}, clBlue);
    auto* path = TTestEditPath::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
    path->SetDocRect({120000, 40000, 200000, 120000});
    path->Points = {{0, 0}, {80000, 0}, {80000, 80000}};
    path->Types = {ptNode, ptNode, ptEndNode};
    // Child 0 is the blue box, created first, so the markers shown are its own.
    Panel.Select(Panel.ActiveScheme()->GetChild(0));
    QImage markers;
    QImage points;
    QImage band;
    // Pending repaints run before each grab, so every picture shows the state just set.
    QApplication::processEvents();
    markers = Port()->grab().toImage();
    Panel.UnselectAll();
    Panel.Select(path);
    Panel.SetToolMode(ftmPointEdit);
    QApplication::processEvents();
    points = Port()->grab().toImage();
    // Back in the select tool with nothing selected, a press on empty page starts a band.
    Panel.SetToolMode(ftmSelect);
    Panel.UnselectAll();
    const QPoint from = At(10000, 150000);
    QTest::mouseMove(Port(), from);
    QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, from);
    // The button stays down during the grab, so the band is still drawn.
    QTest::mouseMove(Port(), At(100000, 220000));
    QApplication::processEvents();
    band = Port()->grab().toImage();
    QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, At(100000, 220000));
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    markers.save(QStringLiteral(VARNEX_TEST_OUTPUT "/panel_tools_markers.png"));
    points.save(QStringLiteral(VARNEX_TEST_OUTPUT "/panel_tools_points.png"));
    band.save(QStringLiteral(VARNEX_TEST_OUTPUT "/panel_tools_band.png"));
    // A marker square is inverted: at the top-left marker of the blue box the
    // page's white turned black.
    const QPoint corner = At(20000, 20000) - QPoint(6, 6);
    // The alpha byte is masked off, so only the colour is compared.
    EXPECT_EQ(markers.pixelColor(corner).rgb() & 0xFFFFFF, 0x000000u);
    // The path's middle node is a 5 x 5 square, hollow while unselected.
    const QPoint node = At(200000, 40000);
    // Point 1 (80000, 0) plus the path's top-left (120000, 40000) gives document (200000, 40000);
    // two pixels right of it is the square's outline, not its hollow middle.
    EXPECT_NE(points.pixelColor(node + QPoint(2, 0)).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The band's dotted frame runs along its top edge.
    const QPoint top = At(50000, 150000);
    bool dotted = false;
    // Three neighbouring pixels are checked, because any single one may fall in a gap between
    // dots.
    for (int dx = 0; dx < 3; ++dx)
        dotted = dotted || (band.pixelColor(top + QPoint(dx, 0)).rgb() & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_TRUE(dotted);
    // None of the steps above reported an error.
    EXPECT_TRUE(Errors.empty());
}

TEST_F(FlexPanelViewToolsTest, ToolTipShowsTheHintOfTheObjectUnderTheMouse)
{
    TTestPaintBox* box = Box({50000, 50000, 100000, 100000});
    box->SetHint(QStringLiteral("Feeder 4"));
    // The hint is shown only with SetShowHint(true).
    box->SetShowHint(true);
    const QPoint p = At(70000, 70000);
    QTest::mouseMove(Port(), p);
    // The ToolTip event is sent directly rather than waited for.
    QHelpEvent help(QEvent::ToolTip, p, Port()->mapToGlobal(p));
    QApplication::sendEvent(Port(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Feeder 4"));
    QToolTip::hideText();
    const QPoint empty = At(200000, 200000);
    QTest::mouseMove(Port(), empty);
    QHelpEvent none(QEvent::ToolTip, empty, Port()->mapToGlobal(empty));
    QApplication::sendEvent(Port(), &none);
    // Over empty page the window leaves the event unaccepted.
    EXPECT_FALSE(none.isAccepted()); // no hint there
}

} // namespace
