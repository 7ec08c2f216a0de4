// The panel's tool modes driven by plain mouse and key calls on a recording
// host: selecting, moving, resizing by each marker, creating, zooming,
// panning, point editing, Escape, hints and the drag of the selection out of
// the window.

#include "flex_tools_test_util.h"

#include "platform/cursors.h"
#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "vector/editor_cursors.h"
#include "vector/flex_drag_object.h"
#include "vector/flex_grid.h"

#include <functional>

using namespace varnex;
using namespace varnex::test;

namespace {

// Key code sent to cancel a gesture.
constexpr int Esc = Qt::Key_Escape;

// Fixture for the tool tests. DesignMode is on, so clicks edit objects rather than follow their
// references; each reported error is stored in Errors for the tests to check.
class FlexToolsTest : public FlexPanelTest {
protected:
    FlexToolsTest()
    {
        RegisterToolTestClasses();
        ClientOfThePagesSize();
        Panel.DesignMode = true;
        TUserFeedback::SetErrorHandler([this](const QString& message) { Errors.push_back(message); });
    }
    ~FlexToolsTest() override { TUserFeedback::SetErrorHandler(nullptr); }

    std::vector<QString> Errors;

    // Press adds ssLeft to the shift state. Move sends ssLeft, so the panel sees a drag, while
    // Hover sends none. Release passes the shift state as given.
    void Press(int x, int y, TShiftState shift = 0) { Panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), x, y); }
    void Move(int x, int y, TShiftState shift = 0) { Panel.MouseMove(TShiftState(shift | ssLeft), x, y); }
    void Hover(int x, int y, TShiftState shift = 0) { Panel.MouseMove(shift, x, y); }
    void Release(int x, int y, TShiftState shift = 0) { Panel.MouseUp(mbLeft, shift, x, y); }
    // Hovers first so the panel picks its idle mode from what lies under the mouse (e.g. ftmResize
    // over a marker), then presses, moves through the midpoint and releases at the end.
    void Drag(int x0, int y0, int x1, int y1, TShiftState shift = 0)
    {
        Hover(x0, y0, shift);
        Press(x0, y0, shift);
        Move((x0 + x1) / 2, (y0 + y1) / 2, shift);
        Move(x1, y1, shift);
        Release(x1, y1, shift);
    }
    // The document as it is saved (Modified is left alone).
    QByteArray Saved()
    {
        TValueRestorer<bool> keep(Panel.Modified);
        TMemoryStream stream;
        {
            std::unique_ptr<TFlexFiler> filer = Panel.CreateFiler(stream, ppSave, false);
            Panel.SaveToFiler(*filer, false);
        }
        return stream.ToByteArray();
    }
    // Number of actions in the history. Tests compare it before and after a gesture to check that
    // the gesture added exactly one step.
    int Steps() { return Panel.History()->GetActionCount(); }
    // Caption of the current history action, or an empty string when ActionIndex is -1.
    QString LastCaption()
    {
        const int index = Panel.History()->ActionIndex();
        return index >= 0 ? Panel.History()->GetAction(index)->Caption : QString();
    }
    // Takes pixels and multiplies by 1000, because at 100 % one pixel is 1000 document units; e.g.
    // {50, 50, 100, 100} covers pixels 50–100.
    TTestBox* Box(TRect pixels)
    {
        return NewObject<TTestBox>(
            nullptr, {pixels.Left * 1000, pixels.Top * 1000, pixels.Right * 1000, pixels.Bottom * 1000});
    }
    // An open path of three nodes: (0,0) (50,0) (50,50) pixels from (100,100).
    TTestEditPath* Path(int nodes = 3)
    {
        // Points are stored relative to the path's top-left, so node (50000, 0) shows at pixel
        // (150, 100).
        auto* path = NewObject<TTestEditPath>(nullptr, {100000, 100000, 150000, 150000});
        const TPoint all[] = {{0, 0}, {50000, 0}, {50000, 50000}};
        for (int i = 0; i < nodes; ++i) {
            path->Points.push_back(all[i]);
            path->Types.push_back(i == nodes - 1 ? ptEndNode : ptNode);
        }
        return path;
    }
    // Puts the panel in point-edit mode for c alone. The ASSERT only leaves this helper, so
    // callers go on even if it fails.
    void EditPointsOf(TFlexControl* c)
    {
        Panel.UnselectAll();
        Panel.Select(c);
        Panel.SetToolMode(ftmPointEdit);
        ASSERT_EQ(Panel.EditPointControl(), c);
    }
    // Turns document units into pixels, truncating each edge.
    static TRect Px(const TRect& r) { return {r.Left / 1000, r.Top / 1000, r.Right / 1000, r.Bottom / 1000}; }
};

// ---------------------------------------------------------------------------
// Selecting and moving

TEST_F(FlexToolsTest, ClickSelectsAndDragMovesAsOneStep)
{
    TTestBox* box = Box({50, 50, 100, 100});
    const int steps = Steps();
    Hover(60, 60);
    Press(60, 60);
    // A press on an unselected object selects it and starts moving at once, with no separate click
    // needed.
    EXPECT_TRUE(Panel.IsSelected(box));
    EXPECT_EQ(Panel.ToolMode(), ftmMoving);
    EXPECT_EQ(Panel.Cursor(), crSizeAll);
    Move(65, 70);
    Move(70, 75);
    // Two moves totalling (10, 15) px shift the rect by 10000 and 15000 units.
    EXPECT_EQ(box->GetDocRect(), (TRect{60000, 65000, 110000, 115000}));
    Release(70, 75);
    EXPECT_EQ(Panel.ToolMode(), ftmMove); // hovering over the selection
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Size/move control(s)"));
    Panel.History()->Undo();
    EXPECT_EQ(box->GetDocRect(), (TRect{50000, 50000, 100000, 100000}));
}

TEST_F(FlexToolsTest, MoveSnapsTheSelectionToTheGrid)
{
    TTestBox* box = Box({52, 50, 102, 100});
    Panel.Grid()->SetSnapToGrid(true);
    // The drag is (4, 1) px. The top goes to 51 and rounds back to 50, so only the left edge
    // moves.
    Drag(60, 60, 64, 61);
    // Left 52 + 4 = 56 px snaps to the 10 px grid: 60.
    EXPECT_EQ(box->GetDocRect().TopLeft(), (TPoint{60000, 50000}));
}

TEST_F(FlexToolsTest, ShiftTogglesAndCtrlOrEmptySpaceStartsABand)
{
    TTestBox* a = Box({10, 10, 30, 30});
    TTestBox* b = Box({50, 10, 70, 30});
    // A drag that does not move is a plain click, and it selects a alone.
    Drag(20, 20, 20, 20);
    Press(60, 20, ssShift);
    Release(60, 20, ssShift);
    EXPECT_TRUE(Panel.IsSelected(a));
    EXPECT_TRUE(Panel.IsSelected(b));
    Press(20, 20, ssShift);
    Release(20, 20, ssShift);
    EXPECT_FALSE(Panel.IsSelected(a));
    EXPECT_TRUE(Panel.IsSelected(b));
    // Ctrl over an object: the selection goes and a band starts.
    Press(20, 20, ssCtrl);
    EXPECT_EQ(Panel.ToolMode(), ftmSelecting);
    EXPECT_EQ(Panel.GetSelectedCount(), 0);
    Move(40, 40, ssCtrl);
    Release(40, 40, ssCtrl);
    EXPECT_EQ(Panel.GetSelectedCount(), 0); // nothing lay wholly inside
    // Empty space: a band that takes what lies wholly inside it.
    Drag(5, 5, 90, 45);
    EXPECT_TRUE(Panel.IsSelected(a));
    EXPECT_TRUE(Panel.IsSelected(b));
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
}

TEST_F(FlexToolsTest, BandTogglesWhatItCovers)
{
    TTestBox* a = Box({10, 10, 30, 30});
    TTestBox* b = Box({50, 10, 70, 30});
    TTestBox* c = Box({90, 10, 110, 30});
    Panel.Select(a);
    // The band is drawn right to left and bottom to top, and it still covers all three boxes.
    // Shift flips each box it takes: a goes out, b and c come in.
    Drag(120, 45, 5, 2, ssShift);
    EXPECT_FALSE(Panel.IsSelected(a));
    EXPECT_TRUE(Panel.IsSelected(b));
    EXPECT_TRUE(Panel.IsSelected(c));
}

TEST_F(FlexToolsTest, PartialOverlapDecidesWhetherATouchedObjectIsTaken)
{
    struct TCase {
        bool Partial;
        bool Taken;
    };
    // The band 40–70 covers only part of the box at 50–100, so the box is taken only when partial
    // overlap is allowed. The box is freed on each pass so the second case starts empty.
    for (const TCase& t : {TCase{false, false}, TCase{true, true}}) {
        SCOPED_TRACE(t.Partial ? "partial overlap" : "wholly inside");
        Panel.UnselectAll();
        TTestBox* box = Box({50, 50, 100, 100});
        Panel.SelectPartialOverlapped = t.Partial;
        Drag(40, 40, 70, 70);
        EXPECT_EQ(Panel.IsSelected(box), t.Taken);
        Panel.UnselectAll();
        box->Free();
    }
}

TEST_F(FlexToolsTest, BandLeavesHiddenObjectsAlone)
{
    TTestBox* hidden = Box({10, 10, 30, 30});
    hidden->SetVisible(false);
    TFlexLayer* other = Panel.Layers()->NewLayer();
    // This box stays visible itself; only its layer is hidden.
    auto* onHiddenLayer = TTestBox::Create(&Panel, Scheme(), other);
    onHiddenLayer->SetDocRect({50000, 10000, 70000, 30000});
    other->SetVisible(false);
    TTestBox* shown = Box({90, 10, 110, 30});
    Drag(5, 5, 120, 40);
    EXPECT_FALSE(Panel.IsSelected(hidden));
    EXPECT_FALSE(Panel.IsSelected(onHiddenLayer));
    EXPECT_TRUE(Panel.IsSelected(shown));
}

// ---------------------------------------------------------------------------
// Markers and resizing

TEST_F(FlexToolsTest, MarkersLieAroundTheSelection)
{
    TTestBox* box = Box({100, 100, 200, 200});
    EXPECT_TRUE(Panel.GetMarkersRegion().IsEmpty());
    Panel.Select(box);
    const TRegion region = Panel.GetMarkersRegion();
    // For a 100–200 px selection, the left and top squares start 8 px outside the edge, the right
    // and bottom ones 2 px outside, and the middle ones at (100 + 200) / 2 - 3 = 147.
    EXPECT_EQ(region.GetBox(), (TRect{92, 92, 208, 208}));
    EXPECT_EQ(region.Rects().size(), 8u);
    for (const TPoint& corner : {TPoint{92, 92}, TPoint{147, 92}, TPoint{202, 92}, TPoint{92, 147}, TPoint{202, 147},
             TPoint{202, 202}, TPoint{147, 202}, TPoint{92, 202}}) {
        EXPECT_TRUE(region.Contains(corner.X, corner.Y));
        EXPECT_TRUE(region.Contains(corner.X + 5, corner.Y + 5));
        // Each square covers 6 px, from corner to corner + 5.
        EXPECT_FALSE(region.Contains(corner.X + 6, corner.Y + 6));
    }
    struct TCase {
        int X, Y, Marker;
    };
    // Markers are numbered 1–8 row by row from top-left, leaving out the centre. 0 means no
    // marker: inside the selection or far away.
    for (const TCase& t :
        {TCase{95, 95, 1}, TCase{150, 95, 2}, TCase{205, 95, 3}, TCase{95, 150, 4}, TCase{205, 150, 5},
            TCase{95, 205, 6}, TCase{150, 205, 7}, TCase{205, 205, 8}, TCase{150, 150, 0}, TCase{300, 300, 0}}) {
        EXPECT_EQ(Panel.MarkerAtPoint(t.X, t.Y), t.Marker) << t.X << "," << t.Y;
    }
    // A tiny selection: overlapping squares cancel out.
    box->SetDocRect({100000, 100000, 101000, 101000});
    const TRegion tiny = Panel.GetMarkersRegion();
    EXPECT_TRUE(tiny.Contains(95, 95));
    // The left squares cover 92–97, and the top-middle one starts at (100 + 101) / 2 - 3 = 97.
    // Column 97 lies in two squares and so drops out.
    EXPECT_FALSE(tiny.Contains(97, 95));
    // HideSelection on an unfocused tab stop: no markers.
    struct TUnfocused : TRecordingHost {
        bool Focused() override { return false; }
    } unfocused;
    Panel.SetHost(&unfocused);
    Panel.HideSelection = true;
    EXPECT_TRUE(Panel.GetMarkersRegion().IsEmpty());
    Panel.TabStop = false;
    // Turning TabStop off shows the markers again, even though the host still reports no focus.
    // The fixture's host is put back afterwards.
    EXPECT_FALSE(Panel.GetMarkersRegion().IsEmpty());
    Panel.SetHost(&Host);
}

// One marker case for the parameterized resize test.
struct TMarkerCase {
    int Marker;
    // Drawn as 6 px squares, so its middle is about 3 px in from the square's corner.
    int X, Y; // the marker's middle (pixels)
    int Cursor;
    TRect Expected; // after dragging by (10, 10) pixels
};

class FlexToolsResizeTest : public FlexToolsTest, public ::testing::WithParamInterface<TMarkerCase> {};

TEST_P(FlexToolsResizeTest, DragByMarkerSizesTheSelectionAsOneStep)
{
    const TMarkerCase& t = GetParam();
    TTestBox* box = Box({100, 100, 200, 200});
    Panel.Select(box);
    const int steps = Steps();
    // Hovering alone chooses resize mode and the marker's cursor.
    Hover(t.X, t.Y);
    EXPECT_EQ(Panel.ToolMode(), ftmResize);
    EXPECT_EQ(Panel.Cursor(), t.Cursor);
    Press(t.X, t.Y);
    EXPECT_EQ(Panel.ToolMode(), ftmResizing);
    Move(t.X + 5, t.Y + 5);
    Move(t.X + 10, t.Y + 10);
    EXPECT_EQ(Panel.Cursor(), t.Cursor);
    Release(t.X + 10, t.Y + 10);
    // E.g. marker 1 moves Left and Top to 100000 + 10000 + 1000 = 111000, while the opposite edges
    // stay put.
    EXPECT_EQ(box->GetDocRect(), t.Expected);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Size/move control(s)"));
    Panel.History()->Undo();
    EXPECT_EQ(box->GetDocRect(), (TRect{100000, 100000, 200000, 200000}));
}

// A drag of 10 pixels is 10000 units, plus 1000 on a positive component.
INSTANTIATE_TEST_SUITE_P(EachMarker, FlexToolsResizeTest,
    ::testing::Values(TMarkerCase{1, 95, 95, crSizeNWSE, {111000, 111000, 200000, 200000}},
        TMarkerCase{2, 150, 95, crSizeNS, {100000, 111000, 200000, 200000}},
        TMarkerCase{3, 205, 95, crSizeNESW, {100000, 111000, 211000, 200000}},
        TMarkerCase{4, 95, 150, crSizeWE, {111000, 100000, 200000, 200000}},
        TMarkerCase{5, 205, 150, crSizeWE, {100000, 100000, 211000, 200000}},
        TMarkerCase{6, 95, 205, crSizeNESW, {111000, 100000, 200000, 211000}},
        TMarkerCase{7, 150, 205, crSizeNS, {100000, 100000, 200000, 211000}},
        TMarkerCase{8, 205, 205, crSizeNWSE, {100000, 100000, 211000, 211000}}),
    [](const ::testing::TestParamInfo<TMarkerCase>& info) { return "Marker" + std::to_string(info.param.Marker); });

// The selection spans 100–200 px, and its right marker is dragged from 205 to 55.
TEST_F(FlexToolsTest, ResizePastTheOppositeEdgeMirrorsAndKeepsThatEdge)
{
    TTestBox* left = Box({100, 100, 140, 200});
    TTestBox* right = Box({160, 100, 200, 200});
    Panel.Select(left);
    Panel.Select(right);
    Hover(205, 150);
    Press(205, 150);
    Move(100, 150);
    // The right edge dragged 150 px to the left of where it was: the
    // selection is 50 px wide to the left of the fixed left edge, mirrored.
    Move(55, 150);
    Release(55, 150);
    EXPECT_EQ(Panel.SelectionRect(), (TRect{50000, 100000, 100000, 200000}));
    // What lay on the right now lies on the left.
    EXPECT_EQ(right->GetDocRect(), (TRect{50000, 100000, 70000, 200000}));
    // Each member is mapped by x → 100 - (x - 100) / 2. The right box (160–200) lands at 50–70 and
    // the left box (100–140) at 80–100.
    EXPECT_EQ(left->GetDocRect(), (TRect{80000, 100000, 100000, 200000}));
    Panel.History()->Undo();
    EXPECT_EQ(left->GetDocRect(), (TRect{100000, 100000, 140000, 200000}));
    EXPECT_EQ(right->GetDocRect(), (TRect{160000, 100000, 200000, 200000}));
}

TEST_F(FlexToolsTest, CtrlKeepsTheAspectWhileResizing)
{
    TTestBox* box = Box({100, 100, 200, 150});
    Panel.Select(box);
    Hover(205, 155);
    ASSERT_EQ(Panel.ToolMode(), ftmResize);
    // Ctrl keeps the aspect. The 5 px vertical move is ignored, and the height follows from the
    // width.
    Press(205, 155, ssCtrl);
    Move(305, 160, ssCtrl);
    Release(305, 160, ssCtrl);
    // Width 100 + 101 px; the height follows at 2:1.
    EXPECT_EQ(box->GetDocRect(), (TRect{100000, 100000, 301000, 200500}));
}

TEST_F(FlexToolsTest, ResizeLeavesObjectsOfReadOnlyLayersAlone)
{
    TTestBox* box = Box({100, 100, 150, 150});
    TFlexLayer* locked = Panel.Layers()->NewLayer();
    auto* fixed = TTestBox::Create(&Panel, Scheme(), locked);
    fixed->SetDocRect({150000, 150000, 200000, 200000});
    Panel.Select(box);
    Panel.Select(fixed);
    // The layer is locked after both objects are selected, so the read-only object stays in the
    // selection during the resize.
    locked->SetReadOnly(true);
    Drag(205, 205, 255, 255);
    EXPECT_EQ(fixed->GetDocRect(), (TRect{150000, 150000, 200000, 200000}));
    EXPECT_NE(box->GetDocRect(), (TRect{100000, 100000, 150000, 150000}));
}

TEST_F(FlexToolsTest, ResizeSnapsTheDraggedEdge)
{
    TTestBox* box = Box({100, 100, 200, 200});
    Panel.Grid()->SetSnapToGrid(true);
    Panel.Select(box);
    Drag(205, 150, 218, 150);
    // The right edge is dragged 13 px from 200 and snaps to the 10 px grid at 210.
    EXPECT_EQ(box->GetDocRect(), (TRect{100000, 100000, 210000, 200000}));
}

// ---------------------------------------------------------------------------
// Creating

TEST_F(FlexToolsTest, CreationSizesTheNewObjectByTheDragAsOneStep)
{
    const int steps = Steps();
    const QByteArray before = Saved();
    Panel.SetCreatingControlClass(ControlClassOf<TTestBox>());
    Hover(50, 60);
    EXPECT_EQ(Panel.Cursor(), TTestBox::GetCreateCursor());
    // Pressing already creates the object and selects it. The moves then only size it.
    Press(50, 60);
    EXPECT_EQ(Panel.ToolMode(), ftmCreating);
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    TFlexControl* made = Panel.GetSelected(0);
    Move(70, 80);
    Move(80, 100);
    Release(80, 100);
    // Releasing at (80, 100) from (50, 60) puts the right and bottom at 80000 + 1000 and 100000 +
    // 1000.
    EXPECT_EQ(made->GetDocRect(), (TRect{50000, 60000, 81000, 101000}));
    EXPECT_EQ(Panel.ToolMode(), ftmMove); // over the new, selected object
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Create control(s)"));
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    Panel.History()->Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(FlexToolsTest, CreationSnapsTheNewObjectToTheGrid)
{
    Panel.Grid()->SetSnapToGrid(true);
    Panel.SetCreatingControlClass(ControlClassOf<TTestBox>());
    // (53, 66) snaps to the nearest 10 px point, (50, 70).
    Press(53, 66);
    Release(53, 66);
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    EXPECT_EQ(Panel.GetSelected(0)->GetDocRect().TopLeft(), (TPoint{50000, 70000}));
}

TEST_F(FlexToolsTest, FailedCreationClosesItsGroupAndShowsTheMessage)
{
    // A hidden layer makes creation fail on the press itself.
    Layer()->SetVisible(false);
    const int steps = Steps();
    Panel.SetCreatingControlClass(ControlClassOf<TTestBox>());
    Press(50, 60);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_EQ(Steps(), steps);
    ASSERT_EQ(Errors.size(), 1u);
    // The exact text reported by the panel; it is compared as it stands.
    EXPECT_EQ(Errors[0], QStringLiteral("На скрытом или закрытом для правки слое нельзя создать объект"));
    Release(50, 60);
    // A later edit is a step of its own.
    Layer()->SetVisible(true);
    TTestBox* box = Box({10, 10, 20, 20});
    Panel.SetCreatingControlClass(nullptr);
    const int later = Steps();
    // Exactly one new step shows that the failed creation left no group open to take in later
    // edits.
    Drag(15, 15, 25, 25);
    EXPECT_EQ(box->GetLeft(), 20000);
    EXPECT_EQ(Steps(), later + 1);
}

TEST_F(FlexToolsTest, CreationFailingAfterTheObjectWasMadeLeavesNothing)
{
    const QByteArray before = Saved();
    const int steps = Steps();
    // The handler throws after the object exists. The panel reports the exception's message and
    // removes the object.
    Panel.OnControlCreate = [](TFlexPanel*, TFlexControl*, TRect&) { throw EInvalidOperation("Отказано"); };
    Panel.SetCreatingControlClass(ControlClassOf<TTestBox>());
    Press(50, 60);
    Release(50, 60);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Saved(), before);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], QStringLiteral("Отказано"));
}

// ---------------------------------------------------------------------------
// Zoom and pan

TEST_F(FlexToolsTest, ZoomClickDoublesOrHalvesAroundThePoint)
{
    Panel.SetToolMode(ftmZoom);
    EXPECT_EQ(Panel.Cursor(), crZoomInCursor);
    // A click in zoom mode doubles the scale and centres the clicked point.
    Drag(100, 80, 100, 80);
    EXPECT_EQ(Panel.Scale(), 200);
    EXPECT_EQ(Panel.ToolMode(), ftmZoom);
    // The clicked point (100, 80 at 100 %) is in the middle of the window.
    const TPoint middle = Panel.ClientToDoc({160, 120});
    EXPECT_NEAR(middle.X, 100000, 1000);
    EXPECT_NEAR(middle.Y, 80000, 1000);
    // Ctrl alone turns the cursor (no mouse move) and zooms out.
    Panel.KeyDown(Qt::Key_Control, ssCtrl);
    EXPECT_EQ(Panel.Cursor(), crZoomOutCursor);
    // Zooming out with Ctrl halves the scale back to 100.
    Drag(160, 120, 160, 120, ssCtrl);
    EXPECT_EQ(Panel.Scale(), 100);
    Panel.KeyUp(Qt::Key_Control, 0);
    EXPECT_EQ(Panel.Cursor(), crZoomInCursor);
}

TEST_F(FlexToolsTest, ZoomBandFillsTheWindowAndATempToolReturns)
{
    Panel.TempTool = true;
    // With TempTool on, the zoom tool is used once and then the panel goes back to select.
    Panel.SetToolMode(ftmZoom);
    Drag(0, 0, 80, 60);
    // A band a quarter of the window's size: four times the scale.
    EXPECT_EQ(Panel.Scale(), 400);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
}

TEST_F(FlexToolsTest, PanScrollsByTheMouseAndOnlyWithScrollBars)
{
    Panel.SetToolMode(ftmPan);
    EXPECT_EQ(Panel.Cursor(), crPanCursor);
    Drag(100, 100, 50, 60);
    // At 100 % the page fits in the window, so there are no scroll bars and the pan changes
    // nothing.
    EXPECT_EQ(Panel.ScrollPos(0), 0); // everything fits: nothing to pan
    Panel.SetScale(400);
    Panel.SetScrollPos(0, 100);
    Panel.SetScrollPos(1, 100);
    Hover(100, 100);
    Press(100, 100);
    EXPECT_EQ(Panel.Cursor(), crPanningCursor);
    Move(50, 60);
    // At 400 %, moving the mouse by (-50, -40) raises the scroll positions from 100 to 150 and
    // 140.
    EXPECT_EQ(Panel.ScrollPos(0), 150);
    EXPECT_EQ(Panel.ScrollPos(1), 140);
    Release(50, 60);
    EXPECT_EQ(Panel.ToolMode(), ftmPan);
}

TEST_F(FlexToolsTest, FrozenPanImageIsFreedOnRelease)
{
    // A frozen pan grabs an image of the view when pressed, and releasing the button must free it.
    Panel.SetFrostPan(true);
    Panel.SetScale(400);
    Panel.SetToolMode(ftmPan);
    Press(100, 100);
    EXPECT_TRUE(Panel.HasPanImage());
    Move(90, 90);
    Release(90, 90);
    EXPECT_FALSE(Panel.HasPanImage());
    EXPECT_FALSE(Panel.FrozenPanning());
}

// ---------------------------------------------------------------------------
// Escape

TEST_F(FlexToolsTest, EscapeCancelsEveryGestureWithNothingChanged)
{
    struct TGesture {
        const char* Name;
        std::function<void()> Setup;
        TPoint From, To;
        TShiftState Shift;
    };
    TTestBox* box = Box({100, 100, 200, 200});
    TTestEditPath* path = Path();
    path->SetDocRect({220000, 20000, 270000, 70000});
    // The point drag grabs node (50000, 0) of the path, shown at (270, 20). The segment drag grabs
    // the middle of the first segment, at (245, 20).
    const std::vector<TGesture> gestures = {
        {"move", [&] { Panel.UnselectAll(); }, {150, 150}, {170, 180}, 0},
        {"resize",
            [&] {
                Panel.UnselectAll();
                Panel.Select(box);
            },
            {205, 205}, {250, 260}, 0},
        {"create", [&] { Panel.SetCreatingControlClass(ControlClassOf<TTestBox>()); }, {10, 10}, {40, 40}, 0},
        {"band", [&] { Panel.UnselectAll(); }, {5, 5}, {300, 230}, 0},
        {"point drag", [&] { EditPointsOf(path); }, {270, 20}, {290, 40}, 0},
        {"segment drag", [&] { EditPointsOf(path); }, {245, 20}, {245, 60}, 0},
        {"zoom band", [&] { Panel.SetToolMode(ftmZoom); }, {10, 10}, {100, 100}, 0},
    };
    for (const TGesture& g : gestures) {
        SCOPED_TRACE(g.Name);
        Panel.SetToolMode(ftmSelect);
        Panel.SetCreatingControlClass(nullptr);
        g.Setup();
        const int idle = Panel.ToolMode();
        // Modified is cleared first, so the check at the end shows that a cancelled gesture does
        // not mark the document changed.
        Panel.Modified = false;
        const QByteArray before = Saved();
        const int steps = Steps();
        const int32_t scale = Panel.Scale();
        Hover(g.From.X, g.From.Y, g.Shift);
        Press(g.From.X, g.From.Y, g.Shift);
        ASSERT_TRUE(Panel.InGesture());
        Move(g.To.X, g.To.Y, g.Shift);
        Panel.KeyDown(Esc, g.Shift);
        EXPECT_FALSE(Panel.InGesture());
        // Moving and releasing after Escape must change nothing either.
        Move(g.To.X + 5, g.To.Y + 5, g.Shift);
        Release(g.To.X + 5, g.To.Y + 5, g.Shift);
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
        EXPECT_EQ(Panel.Scale(), scale);
        // Point-edit mode outlives a cancelled point or segment drag; other gestures cancel back
        // to a non-point-edit mode.
        EXPECT_EQ(Panel.ToolMode() == ftmPointEdit, idle == ftmPointEdit);
        EXPECT_FALSE(Panel.Modified);
    }
}

TEST_F(FlexToolsTest, EscapeCancelsAPanWhereItStarted)
{
    Panel.SetScale(400);
    Panel.SetScrollPos(0, 100);
    Panel.SetToolMode(ftmPan);
    Press(100, 100);
    Move(40, 40);
    EXPECT_EQ(Panel.ScrollPos(0), 160);
    Panel.KeyDown(Esc, 0);
    // Escape puts the scroll position back from 160 to where the pan started, and it keeps the pan
    // tool.
    EXPECT_EQ(Panel.ScrollPos(0), 100);
    EXPECT_EQ(Panel.ToolMode(), ftmPan);
}

// ---------------------------------------------------------------------------
// Edit points

TEST_F(FlexToolsTest, CtrlClickClosesDeletesAndInsertsPoints)
{
    TTestEditPath* path = Path();
    EditPointsOf(path);
    const int steps = Steps();
    // The open end (150, 150): the figure is closed.
    Hover(150, 150, ssCtrl);
    EXPECT_EQ(Panel.Cursor(), crShapeCloseCursor);
    Press(150, 150, ssCtrl);
    Release(150, 150, ssCtrl);
    EXPECT_EQ(path->Types.back(), ptEndNodeClose);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Change control(s) points"));
    // The inner node (150, 100) of three: deleted.
    Hover(150, 100, ssCtrl);
    EXPECT_EQ(Panel.Cursor(), crShapeDelCursor);
    Press(150, 100, ssCtrl);
    // Removing the inner node (150, 100) leaves a single straight segment from (100, 100) to (150,
    // 150).
    Release(150, 100, ssCtrl);
    ASSERT_EQ(path->Points.size(), 2u);
    // Two nodes are kept.
    Press(100, 100, ssCtrl);
    // Two nodes is the minimum, so deleting one more is refused.
    Release(100, 100, ssCtrl);
    EXPECT_EQ(path->Points.size(), 2u);
    // On the segment: a node at the guide's point.
    Hover(125, 125, ssCtrl);
    EXPECT_EQ(Panel.Cursor(), crShapeAddCursor);
    Press(125, 125, ssCtrl);
    Release(125, 125, ssCtrl);
    ASSERT_EQ(path->Points.size(), 3u);
    // (125, 125) px is the midpoint of that segment, which is (25000, 25000) relative to the path.
    EXPECT_EQ(path->Points[1], (TPoint{25000, 25000}));
    // Each change is one step: three back, and the path is as it was.
    EXPECT_EQ(Steps(), steps + 3);
    for (int i = 0; i < 3; ++i)
        Panel.History()->Undo();
    EXPECT_EQ(path->Points, (TPointArray{{0, 0}, {50000, 0}, {50000, 50000}}));
    EXPECT_EQ(path->Types.back(), ptEndNode);
}

TEST_F(FlexToolsTest, PointDragMovesTheNodeSnappedAsOneStep)
{
    TTestEditPath* path = Path();
    Panel.Grid()->SetSnapToGrid(true);
    EditPointsOf(path);
    const int steps = Steps();
    Hover(150, 100);
    EXPECT_EQ(Panel.Cursor(), crShapeMoveCursor);
    Press(150, 100);
    EXPECT_EQ(Panel.ToolMode(), ftmPointEditing);
    EXPECT_TRUE(Panel.IsPointSelected(1));
    // The node at (150, 100) is dragged to (163, 84), which snaps to (160, 80), i.e. (60000,
    // -20000) relative to the path's top-left at (100, 100).
    Move(163, 84);
    Release(163, 84);
    EXPECT_EQ(path->Points[1], (TPoint{60000, -20000}));
    EXPECT_EQ(Panel.ToolMode(), ftmPointEdit);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Change control(s) points"));
    Panel.History()->Undo();
    EXPECT_EQ(path->Points[1], (TPoint{50000, 0}));
}

TEST_F(FlexToolsTest, SegmentDragMovesBothEndsOfALine)
{
    TTestEditPath* path = Path();
    EditPointsOf(path);
    Hover(125, 100);
    EXPECT_EQ(Panel.Cursor(), crShapeMoveLineCursor);
    Press(125, 100);
    EXPECT_EQ(Panel.ToolMode(), ftmCurveMoving);
    // Dragging the middle of the top segment up 10 px moves both of its nodes by -10000 in Y.
    Move(125, 90);
    Release(125, 90);
    EXPECT_EQ(path->Points[0], (TPoint{0, -10000}));
    EXPECT_EQ(path->Points[1], (TPoint{50000, -10000}));
}

TEST_F(FlexToolsTest, PointBandTogglesNodesAndAClickElsewhereSelectsThatObject)
{
    TTestEditPath* path = Path();
    TTestBox* box = Box({10, 10, 30, 30});
    EditPointsOf(path);
    // The band x 140–160, y 90–160 holds nodes 1 (150, 100) and 2 (150, 150) but not node 0 (100,
    // 100).
    Drag(140, 90, 160, 160);
    EXPECT_FALSE(Panel.IsPointSelected(0));
    EXPECT_TRUE(Panel.IsPointSelected(1));
    EXPECT_TRUE(Panel.IsPointSelected(2));
    // A Shift band over node 1 alone flips it off.
    Drag(140, 90, 160, 120, ssShift);
    EXPECT_FALSE(Panel.IsPointSelected(1));
    EXPECT_TRUE(Panel.IsPointSelected(2));
    // A click on another object selects that object and stays in point-edit mode.
    Drag(20, 20, 20, 20);
    EXPECT_TRUE(Panel.IsSelected(box));
    EXPECT_FALSE(Panel.IsSelected(path));
    EXPECT_EQ(Panel.ToolMode(), ftmPointEdit);
}

TEST_F(FlexToolsTest, PointsOfAnImmovableLayerStayPut)
{
    TTestEditPath* path = Path();
    EditPointsOf(path);
    Layer()->SetMoveable(false);
    const QByteArray before = Saved();
    Drag(150, 100, 170, 120);
    // A Ctrl-click on an inner node, which would normally delete it, must also do nothing on an
    // immovable layer.
    Drag(150, 100, 150, 100, ssCtrl);
    EXPECT_EQ(Saved(), before);
}

TEST_F(FlexToolsTest, HoverOverAnOpenEndContinuesTheFigureOfTheCreatingClass)
{
    TTestEditPath* path = Path();
    Panel.Select(path);
    ASSERT_EQ(Panel.EditPointControl(), path);
    Panel.SetCreatingControlClass(ControlClassOf<TTestEditPath>());
    const int steps = Steps();
    // This point is within a pixel of the open end (150, 150). With the creating class matching
    // the path, hovering there offers to continue the figure.
    Hover(151, 149);
    EXPECT_EQ(Panel.ToolMode(), ftmCurveContinue);
    EXPECT_EQ(Panel.Cursor(), crContinuePolyCursor);
    Press(151, 149);
    EXPECT_EQ(Panel.ToolMode(), ftmPointEditing);
    Move(180, 170);
    Release(180, 170);
    ASSERT_EQ(path->Points.size(), 4u);
    // Released at (180, 170), the new node lies at (80000, 70000) relative to the path. The old
    // end becomes an ordinary node.
    EXPECT_EQ(path->Points[3], (TPoint{80000, 70000}));
    EXPECT_EQ(path->Types[2], ptNode);
    EXPECT_EQ(path->Types[3], ptEndNode);
    EXPECT_EQ(Steps(), steps + 1);
    Panel.History()->Undo();
    EXPECT_EQ(path->Points.size(), 3u);
}

// ---------------------------------------------------------------------------
// Cursor, hints

TEST_F(FlexToolsTest, UpdateCursorHandlerHasTheLastWord)
{
    // The handler sees the cursor the panel picked and may replace it; here it replaces only the
    // pan cursor.
    Panel.OnUpdateCursor = [](TFlexPanel*, int& cursor) {
        if (cursor == crPanCursor)
            cursor = crHandPoint;
    };
    Panel.SetToolMode(ftmPan);
    EXPECT_EQ(Panel.Cursor(), crHandPoint);
    Panel.SetToolMode(ftmZoom);
    EXPECT_EQ(Panel.Cursor(), crZoomInCursor);
}

TEST_F(FlexToolsTest, OutsideDesignModeAReferenceShowsTheHand)
{
    Panel.DesignMode = false;
    TFlexControl* target = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    TTestBox* box = Box({10, 10, 30, 30});
    // The ASSERT checks that the reference took before any hover is tried.
    box->SetReference(target);
    ASSERT_EQ(box->GetReference(), target);
    Hover(20, 20);
    EXPECT_EQ(Panel.Cursor(), crHandPoint);
    Hover(100, 100);
    EXPECT_EQ(Panel.Cursor(), crDefault);
}

// A box class nobody registered.
class TUnregisteredBox : public TTestBox {
    VARNEX_FLEX_CONTROL(TUnregisteredBox, TTestBox)
protected:
    using TTestBox::TTestBox;
};

TEST_F(FlexToolsTest, OnlyARegisteredClassIsTakenForCreating)
{
    ASSERT_FALSE(IsControlClassRegistered(ControlClassOf<TUnregisteredBox>()));
    Panel.SetCreatingControlClass(ControlClassOf<TUnregisteredBox>());
    // The unregistered class is refused, and the setting stays as it was: null here, TTestBox
    // further down.
    EXPECT_EQ(Panel.CreatingControlClass(), nullptr);
    Panel.SetCreatingControlClass(ControlClassOf<TTestBox>());
    Panel.SetCreatingControlClass(ControlClassOf<TUnregisteredBox>());
    EXPECT_EQ(Panel.CreatingControlClass(), ControlClassOf<TTestBox>());
    Panel.SetCreatingControlClass(nullptr);
    EXPECT_EQ(Panel.CreatingControlClass(), nullptr);
}

// Outside design mode a click on an object that refers to a scheme goes to
// that scheme; in design mode, or on an object without one, it stays.
TEST_F(FlexToolsTest, OutsideDesignModeAClickOnAReferenceOpensItsScheme)
{
    TFlexCustomScheme* first = Panel.ActiveScheme();
    auto* target = TFlexScheme::Create(&Panel, Panel.Schemes(), nullptr);
    Box({10, 10, 30, 30})->SetReference(target);
    Box({50, 10, 70, 30});
    struct TCase {
        bool Design;
        int X;
        TFlexCustomScheme* Then;
    };
    for (const TCase& k :
        {TCase{true, 20, first}, TCase{false, 60, first}, TCase{false, 100, first}, TCase{false, 20, target}}) {
        SCOPED_TRACE(testing::Message() << k.Design << " " << k.X);
        Panel.SetActiveScheme(first);
        Panel.DesignMode = k.Design;
        Hover(k.X, 20);
        Press(k.X, 20);
        Release(k.X, 20);
        EXPECT_EQ(Panel.ActiveScheme(), k.Then);
    }
}

TEST_F(FlexToolsTest, HintComesFromTheObjectUnderTheMouse)
{
    TTestBox* box = Box({10, 10, 30, 30});
    box->SetHint(QStringLiteral("Feeder 4"));
    // The hint text is set but ShowHint is off, so the object offers no hint.
    box->SetShowHint(false);
    int needed = 0;
    // OnNeedHint is raised when the mouse comes over an object.
    Panel.OnNeedHint = [&](TFlexPanel*) { ++needed; };
    Hover(20, 20);
    EXPECT_GE(needed, 1);
    TFlexHintInfo info;
    EXPECT_FALSE(Panel.GetHint(info)); // ShowHint is off
    box->SetShowHint(true);
    ASSERT_TRUE(Panel.GetHint(info));
    EXPECT_EQ(info.HintStr, QStringLiteral("Feeder 4"));
    // OnShowHint can veto a hint even when the object allows it.
    Panel.OnShowHint = [](TFlexPanel*, TFlexControl*, TFlexHintInfo&, bool& canShow) { canShow = false; };
    EXPECT_FALSE(Panel.GetHint(info));
    Hover(100, 100);
    EXPECT_FALSE(Panel.GetHint(info));
}

// ---------------------------------------------------------------------------
// Dragging the selection out of the window

class TDragHost : public TRecordingHost {
public:
    std::function<void()> OnStartDrag;
    int Started = 0;
    void StartDrag() override
    {
        ++Started;
        if (OnStartDrag)
            OnStartDrag();
    }
};

class FlexToolsDragTest : public FlexToolsTest {
protected:
    // Uses the drag host with the same client area as Host and turns on auto-drag, so moving the
    // selection out of the window starts a drag.
    FlexToolsDragTest()
    {
        Panel.SetHost(&DragHost);
        DragHost.Client = Host.Client;
        Panel.AutoDragEnabled = true;
    }
    // Gives the panel its first host back before DragHost is destroyed.
    ~FlexToolsDragTest() override { Panel.SetHost(&Host); }
    TDragHost DragHost;
};

TEST_F(FlexToolsDragTest, DragEndingNowherePutsTheObjectsBack)
{
    TTestBox* box = Box({50, 50, 100, 100});
    const uint32_t id = box->GetID();
    const QByteArray before = Saved();
    const int steps = Steps();
    bool goneDuringDrag = false;
    // While the drag runs, the dragged objects are out of the panel.
    DragHost.OnStartDrag = [&] { goneDuringDrag = Panel.FindControlByID(id) == nullptr; };
    Hover(60, 60);
    Press(60, 60);
    Move(100, 100);
    Move(400, 100); // out of the window
    Release(400, 100);
    EXPECT_EQ(DragHost.Started, 1);
    EXPECT_TRUE(goneDuringDrag);
    // A drag that ends with no drop puts the objects back as they were, adding no history step.
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    EXPECT_EQ(Panel.ToolMode() == ftmMoving, false);
}

TEST_F(FlexToolsDragTest, DragDroppedOnAPanelMovesTheObjectsThere)
{
    TTestBox* box = Box({50, 50, 100, 100});
    TRecordingHost otherHost;
    TFlexPanel other(&otherHost);
    DragHost.OnStartDrag = [&] {
        TFlexDragObject* drag = Panel.AutoDragObject();
        ASSERT_NE(drag, nullptr);
        bool accept = false;
        // The target panel must accept the drag on entry before the drop counts.
        other.DragOver(drag, 20, 20, dsDragEnter, accept);
        EXPECT_TRUE(accept);
        other.DragOver(drag, 30, 30, dsDragMove, accept);
        other.DragDrop(drag, 30, 30);
    };
    Hover(60, 60);
    Press(60, 60);
    Move(400, 100);
    Release(400, 100);
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 0);
    ASSERT_EQ(other.ActiveScheme()->GetChildCount(), 1);
    TFlexControl* dropped = other.ActiveScheme()->GetChild(0);
    EXPECT_TRUE(other.IsSelected(dropped));
    // The dropped object gets an ID in its new panel.
    EXPECT_NE(dropped->GetID(), 0u);
    // The mouse was pressed 10 px inside the box: it lands 10 px up-left of the drop point.
    const TPoint at = other.ClientToDoc({20, 20});
    EXPECT_EQ(dropped->GetDocRect().TopLeft(), at);
    EXPECT_EQ(dropped->GetWidth(), 50000);
    // The drop is recorded in the target panel's history as a creation.
    ASSERT_GT(other.History()->ActionIndex(), -1);
    EXPECT_EQ(other.History()->GetAction(other.History()->ActionIndex())->Caption, QStringLiteral("Create control(s)"));
    (void)box;
}

TEST_F(FlexToolsTest, MovingTheSelectionRepaintsItsOldMarkers)
{
    TTestBox* box = Box({40, 40, 80, 80});
    Panel.Select(box);
    // Marker area of the selection before the move; the move repaints around it.
    const TRect oldMarkers = Panel.GetMarkersRegion().GetBox();
    Host.Invalidated.clear();
    Panel.MoveSelected(150000, 100000);
    TRegion repainted;
    for (const TRect& r : Host.Invalidated)
        repainted = repainted.United(TRegion(r));
    // Every pixel of the old markers must lie in some invalidated rect, or stale markers would
    // stay on screen.
    EXPECT_TRUE(TRegion(oldMarkers).Subtracted(repainted).IsEmpty());
}

TEST_F(FlexToolsTest, ConnectorDrawnBetweenLinkPointsLinksBothEnds)
{
    auto* a = NewObject<TTestLinkBox>(nullptr, {20000, 20000, 60000, 60000});
    auto* b = NewObject<TTestLinkBox>(nullptr, {200000, 20000, 240000, 60000});
    Panel.SetCreatingControlClass(ControlClassOf<TTestConnector>());
    const int steps = Steps();
    Hover(41, 39);
    // The press is near a's link point at (40000, 40000), so the connector's start is linked
    // there. The panel goes straight into dragging the far end.
    Press(41, 39);
    ASSERT_EQ(Panel.GetSelectedCount(), 1);
    auto* connector = dynamic_cast<TTestConnector*>(Panel.GetSelected(0));
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(Panel.ToolMode(), ftmPointEditing);
    EXPECT_EQ(connector->LinkA->LinkedControl(), a);
    EXPECT_EQ(connector->LinkA->LinkPoint(), (TPoint{40000, 40000}));
    Move(120, 60);
    // Halfway between the boxes there is no link target.
    EXPECT_EQ(Panel.LinkTargetIndex(), -1);
    Move(219, 41);
    // Near the link point the end lands on it.
    EXPECT_EQ(Panel.LinkTargetControl(), b);
    const TRect doc = connector->GetDocRect();
    // Connector points are relative to its rect, so the rect's top-left is added before comparing
    // with b's link point.
    EXPECT_EQ((TPoint{connector->Points[1].X + doc.Left, connector->Points[1].Y + doc.Top}), (TPoint{220000, 40000}));
    Release(219, 41);
    EXPECT_EQ(connector->LinkB->LinkedControl(), b);
    EXPECT_EQ(connector->LinkB->LinkPoint(), (TPoint{220000, 40000}));
    EXPECT_EQ(Panel.LinkTargetControl(), nullptr);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastCaption(), QStringLiteral("Create control(s)"));
    // Undoing the creation removes the connector and leaves the two link boxes.
    Panel.History()->Undo();
    EXPECT_EQ(Panel.ActiveScheme()->GetChildCount(), 2);
}

TEST_F(FlexToolsTest, TempToolPansFromTheSelectModeAndReturns)
{
    Panel.SetScale(400);
    Panel.SetScrollPos(0, 100);
    Panel.TempTool = true;
    // On empty space the band wins; a Shift-click leaves the mode idle: panning.
    const TPoint under = Panel.ClientToDoc({100, 100});
    // A 4000-unit box under (100, 100), so the Shift-click lands on an object.
    NewObject<TTestBox>(nullptr, {under.X - 2000, under.Y - 2000, under.X + 2000, under.Y + 2000});
    Hover(100, 100);
    Press(100, 100, ssShift);
    EXPECT_EQ(Panel.ToolMode(), ftmPanning);
    Move(80, 100, ssShift);
    // Moving the mouse 20 px left raises the scroll position from 100 to 120.
    EXPECT_EQ(Panel.ScrollPos(0), 120);
    Release(80, 100, ssShift);
    EXPECT_EQ(Panel.ToolMode(), ftmMove); // the selected box came under the mouse
    // The pan tool taken for a while goes back to where it was taken from.
    Panel.SetToolMode(ftmPan);
    Drag(100, 100, 90, 100);
    // A further 10 px pan takes it to 130, and the borrowed pan tool returns to select mode.
    EXPECT_EQ(Panel.ScrollPos(0), 130);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
}

TEST_F(FlexToolsTest, UnselectingDuringAMoveEndsTheMove)
{
    TTestBox* box = Box({50, 50, 100, 100});
    Hover(60, 60);
    Press(60, 60);
    ASSERT_EQ(Panel.ToolMode(), ftmMoving);
    Move(70, 70);
    // Unselecting the moved object ends the gesture and closes its history group.
    Panel.Unselect(box);
    EXPECT_EQ(Panel.ToolMode(), ftmSelect);
    EXPECT_EQ(Panel.History()->OpenGroup(), nullptr);
    Move(90, 90);
    Release(90, 90);
    // The box keeps only the 10 px moved before the unselect; the later moves have no effect.
    EXPECT_EQ(box->GetLeft(), 60000);
}

TEST_F(FlexToolsTest, ModeChangesAreToldAndTheMouseObjectFollowsTheMouse)
{
    TTestBox* box = Box({50, 50, 100, 100});
    std::vector<int> modes;
    int mouseChanges = 0;
    Panel.OnToolMode = [&](TFlexPanel* p) { modes.push_back(p->ToolMode()); };
    Panel.OnMouseControlChange = [&](TFlexPanel*) { ++mouseChanges; };
    Hover(60, 60);
    EXPECT_EQ(Panel.MouseControl(), box);
    Hover(10, 10);
    EXPECT_EQ(Panel.MouseControl(), nullptr);
    // The mouse object changed once on entering the box and once on leaving it.
    EXPECT_EQ(mouseChanges, 2);
    Drag(60, 60, 70, 70);
    // The drag reports moving on press, select on release, then move because the mouse is over the
    // selected box.
    EXPECT_EQ(modes, (std::vector<int>{ftmMoving, ftmSelect, ftmMove}));
}

TEST_F(FlexToolsTest, UnselectingDuringAResizeClosesEveryResizeBracket)
{
    TTestBox* a = Box({100, 100, 150, 150});
    TTestBox* b = Box({160, 100, 200, 150});
    Panel.Select(a);
    Panel.Select(b);
    Hover(205, 155);
    Press(205, 155);
    ASSERT_EQ(Panel.ToolMode(), ftmResizing);
    Move(215, 165);
    // Taking a out of a two-object resize must end the resize for both objects.
    Panel.Unselect(a);
    EXPECT_NE(Panel.ToolMode(), ftmResizing);
    EXPECT_FALSE(a->HasState(fsResizing));
    EXPECT_FALSE(b->HasState(fsResizing));
    Release(215, 165);
    // A later resize of the first one starts from where it is now.
    const TRect now = a->GetDocRect();
    Panel.UnselectAll();
    Panel.Select(a);
    Drag(now.Right / 1000 + 5, now.Bottom / 1000 + 5, now.Right / 1000 + 15, now.Bottom / 1000 + 5);
    // The new drag is 10 px, so the right edge moves 10000 + 1000 from where a now stands.
    EXPECT_EQ(a->GetDocRect(), (TRect{now.Left, now.Top, now.Right + 11000, now.Bottom}));
}

TEST_F(FlexToolsTest, ResizingAGroupScalesItsMembersAndUndoesAsOneStep)
{
    TTestBox* a = Box({100, 100, 150, 150});
    TTestBox* b = Box({150, 150, 200, 200});
    Panel.Select(a);
    Panel.Select(b);
    TFlexControl* group = Panel.Group();
    ASSERT_NE(group, nullptr);
    const QByteArray before = Saved();
    const int steps = Steps();
    Drag(205, 205, 305, 305);
    // Dragging the group's corner 100 px out takes it from 100 to 201 px. Each member scales by
    // 2.01, so a 50 px box becomes 100.5 px (100500 units).
    EXPECT_EQ(group->GetDocRect(), (TRect{100000, 100000, 301000, 301000}));
    EXPECT_EQ(a->GetDocRect(), (TRect{100000, 100000, 200500, 200500}));
    EXPECT_EQ(b->GetDocRect(), (TRect{200500, 200500, 301000, 301000}));
    ASSERT_EQ(Steps(), steps + 1);
    Panel.History()->Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(FlexToolsDragTest, StartDragHandlerMayRefuseTheDrag)
{
    TTestBox* box = Box({50, 50, 100, 100});
    int asked = 0;
    Panel.OnStartDrag = [&](TFlexPanel*, std::unique_ptr<TFlexDragObject>& drag) {
        ++asked;
        // Resetting the pointer refuses the drag: the host never starts one, the document is left
        // as it was and the box stays selected.
        drag.reset();
    };
    const QByteArray before = Saved();
    Hover(60, 60);
    Press(60, 60);
    Move(400, 100);
    Release(400, 100);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(DragHost.Started, 0);
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(Panel.IsSelected(box));
}

} // namespace
