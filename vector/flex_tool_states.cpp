// The panel's own tools: what each mode does when it is entered and left,
// with the mouse and with the cursor. The work shared by several tools (hit
// tests, the hover modes, the edit points, the history group of a gesture)
// stays with the panel.

#include "vector/flex_tool_states.h"

#include "platform/scope_guard.h"
#include "vector/editor_cursors.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <algorithm>

namespace varnex {

namespace {

// Orders two corners given in any order into a rect with exclusive Right and Bottom, so a click
// without movement still covers one unit. For example, a=(5,9) and b=(2,3) give {2,3,6,10}.
TRect BandRect(const TPoint& a, const TPoint& b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1};
}

// Markers pair by cursor: 1 and 8 share NW-SE, 2 and 7 vertical, 3 and 6 NE-SW, and 4 and 5
// horizontal. A 0 or any other value shows the default cursor.
int MarkerCursor(int marker)
{
    switch (marker) {
    case 1:
    case 8: return int(crSizeNWSE);
    case 2:
    case 7: return int(crSizeNS);
    case 3:
    case 6: return int(crSizeNESW);
    case 4:
    case 5: return int(crSizeWE);
    default: return int(crDefault);
    }
}

int CreateCursor(TFlexControlClass cls)
{
    // A class may supply its own creation cursor; otherwise the generic one is used.
    return cls->GetCreateCursor ? cls->GetCreateCursor() : int(crCreateControlCursor);
}

} // namespace

// ---------------------------------------------------------------------------
// 0: selection

void TFlexSelectTool::Enter()
{
    // Entering clears any leftover band, makes selection the mode that later gestures return to,
    // and refreshes the edit points.
    TFlexPanel& p = Panel();
    p.SetRubberRect({});
    p.FPrevToolMode = ftmSelect;
    p.RefreshEditPoints();
}

void TFlexSelectTool::MouseDown(TShiftState shift) { Panel().MouseDownSelect(shift); }

void TFlexSelectTool::Track() { Panel().TrackHover(); }

int TFlexSelectTool::Cursor()
{
    TFlexPanel& p = Panel();
    if (p.FCreatingControlClass)
        return CreateCursor(p.FCreatingControlClass);
    // A pending creation class wins over hovering. Outside design mode, an object under the mouse
    // that has a reference shows the hand.
    if (!p.DesignMode && p.FMouseControl && p.FMouseControl->GetReference())
        return crHandPoint;
    return crDefault;
}

// ---------------------------------------------------------------------------
// Rubber bands (1, 3, 10)

void TFlexBandTool::Enter()
{
    TFlexPanel& p = Panel();
    // The band is anchored at the press point in document coordinates, and FMoveOrigin is zeroed.
    p.FMoveOrigin = {};
    p.FMoveStart = p.MouseDoc();
}

void TFlexBandTool::Track()
{
    TFlexPanel& p = Panel();
    // Each move redraws the band from the press point to the current document point.
    p.SetRubberRect(BandRect(p.FMoveStart, p.MouseDoc()));
}

// A band ends on release and goes back to the mode it started from.
int TFlexBandTool::ReturnMode() const { return Panel().FPrevToolMode; }

void TFlexSelectBandTool::Leave(bool cancelled)
{
    TFlexPanel& p = Panel();
    // The guard clears the band even if the toggle throws.
    TScopeGuard clear([&p] { p.SetRubberRect({}); });
    // On cancel, or while an object's points are being edited, the selection stays as it was.
    if (!cancelled && !p.FEditPointControl)
        p.ToggleBandSelection();
}

void TFlexPointBandTool::Leave(bool cancelled)
{
    TFlexPanel& p = Panel();
    TScopeGuard clear([&p] { p.SetRubberRect({}); });
    // Points inside the band are toggled unless the band was taken back; the guard clears the band
    // either way.
    if (!cancelled)
        p.ToggleBandPoints();
}

int TFlexPointBandTool::Cursor() { return crShapeCursor; }

// ---------------------------------------------------------------------------
// Zoom (2, 3)

void TFlexZoomTool::Enter() { Panel().SetRubberRect({}); }

void TFlexZoomTool::MouseDown(TShiftState shift)
{
    // A single press starts a zoom band; the press of a double click does nothing.
    if (!(shift & ssDouble))
        Panel().SetToolMode(ftmZooming);
}

int TFlexZoomTool::Cursor()
{
    TFlexPanel& p = Panel();
    // The direction of the next zoom is the Ctrl key's at this moment.
    p.FZoomOut = (p.FShift & ssCtrl) != 0;
    return p.FZoomOut ? crZoomOutCursor : crZoomInCursor;
}

void TFlexZoomBandTool::Enter()
{
    TFlexPanel& p = Panel();
    const TPoint doc = p.MouseDoc();
    p.FMoveStart = doc;
    // The band starts as a one-unit rect, so a click without a drag still leaves a band for
    // ZoomByBand.
    p.SetRubberRect(BandRect(doc, doc));
}

void TFlexZoomBandTool::Leave(bool cancelled)
{
    TFlexPanel& p = Panel();
    TScopeGuard clear([&p] { p.SetRubberRect({}); });
    // The zoom is applied only when the band was not taken back; the guard clears the band in both
    // cases.
    if (!cancelled)
        p.ZoomByBand();
}

int TFlexZoomBandTool::ReturnMode() const
{
    const TFlexPanel& p = Panel();
    // With TempTool set the band returns to FPrevToolMode; otherwise to ftmZoom, so the zoom tool
    // stays current for the next band.
    return p.TempTool ? int(p.FPrevToolMode) : int(ftmZoom);
}

int TFlexZoomBandTool::Cursor()
{
    TFlexPanel& p = Panel();
    // Keeps FZoomOut following Ctrl while the band is dragged.
    p.FZoomOut = (p.FShift & ssCtrl) != 0;
    return p.FZoomOut ? crZoomOutCursor : crZoomInCursor;
}

// ---------------------------------------------------------------------------
// Moving the selection (4, 5)

void TFlexMoveHoverTool::MouseDown(TShiftState shift)
{
    TFlexPanel& p = Panel();
    // Shift and Ctrl keep their meaning over the selection.
    if (shift & (ssShift | ssCtrl))
        p.MouseDownSelect(shift);
    else if (!(shift & ssDouble) && !p.FSelected.empty())
        p.SetToolMode(ftmMoving);
}

void TFlexMoveHoverTool::Track() { Panel().TrackHover(); }

int TFlexMoveHoverTool::ReturnMode() const { return Panel().FPrevToolMode; }

void TFlexMoveTool::Enter()
{
    TFlexPanel& p = Panel();
    const TPoint doc = p.MouseDoc();
    p.FMoveOrigin = p.FSelectionRect.TopLeft();
    // FMoveStart holds the press point relative to the selection's top-left. For example, a
    // selection at (100,40) and a press at (130,55) give (30,15).
    p.FMoveStart = {doc.X - p.FMoveOrigin.X, doc.Y - p.FMoveOrigin.Y};
    // The history group spans the whole gesture and is closed in Leave whether or not the move was
    // taken back.
    p.OpenGestureGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
}

void TFlexMoveTool::Leave(bool) { Panel().EndGestureGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>()); }

void TFlexMoveTool::Track() { Panel().TrackMove(); }

int TFlexMoveTool::ReturnMode() const { return Panel().FPrevToolMode; }

// ---------------------------------------------------------------------------
// Resizing the selection (6, 7, 8)

void TFlexResizeHoverTool::MouseDown(TShiftState shift)
{
    TFlexPanel& p = Panel();
    // A resize starts only on a single press with a non-empty selection.
    if (!(shift & ssDouble) && !p.FSelected.empty())
        p.SetToolMode(ftmResizing);
}

void TFlexResizeHoverTool::Track() { Panel().TrackHover(); }

int TFlexResizeHoverTool::ReturnMode() const { return Panel().FPrevToolMode; }

int TFlexResizeHoverTool::Cursor()
{
    TFlexPanel& p = Panel();
    return MarkerCursor(p.MarkerAtPoint(p.FMousePoint.X, p.FMousePoint.Y));
}

void TFlexResizeTool::Enter()
{
    TFlexPanel& p = Panel();
    const TPoint doc = p.MouseDoc();
    const TRect sel = p.FSelectionRect;
    p.OpenGestureGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>());
    p.FResizingIds.clear();
    // The loop walks a copy of FSelected. Controls already resizing are skipped, and the others'
    // IDs are kept so Leave ends exactly these and skips any that no longer exist.
    for (TFlexControl* c : std::vector<TFlexControl*>(p.FSelected)) {
        if (c->HasState(fsResizing))
            continue; // another resize holds it
        c->BeginResize(sel.TopLeft());
        p.FResizingIds.push_back(c->GetID());
    }
    p.FSavedSelectionRect = sel;
    p.FResizeStartRect = sel;
    p.FFlippedX = false;
    p.FFlippedY = false;
    if (Mode() == ftmCreating) {
        // A new object grows from its top-left.
        p.FMoveStart = {doc.X + sel.Width(), doc.Y + sel.Height()};
        p.FResizeMarker = 8;
    } else {
        p.FMoveStart = doc;
        p.FResizeMarker = p.MarkerAtPoint(p.FMousePoint.X, p.FMousePoint.Y);
        // A press that hits no marker (0) resizes by marker 8.
        if (p.FResizeMarker == 0)
            p.FResizeMarker = 8;
    }
}

void TFlexResizeTool::Leave(bool)
{
    TFlexPanel& p = Panel();
    TScopeGuard end([&p] { p.EndGestureGroup(ActionClassOf<TPanelSizeMoveHistoryGroup>()); });
    const std::vector<uint32_t> ids = std::move(p.FResizingIds);
    // The IDs are moved out and the member cleared before any EndResize runs, so the list is empty
    // even if one of them throws. The guard closes the history group last.
    p.FResizingIds.clear();
    for (uint32_t id : ids)
        if (TFlexControl* c = p.FindControlByID(id))
            c->EndResize();
}

void TFlexResizeTool::Track() { Panel().TrackResize(); }

int TFlexResizeTool::ReturnMode() const { return Panel().FPrevToolMode; }

int TFlexResizeTool::Cursor() { return MarkerCursor(Panel().FResizeMarker); }

int TFlexCreateSizeTool::Cursor()
{
    TFlexPanel& p = Panel();
    // As the selection tool shows it.
    if (p.FCreatingControlClass)
        return CreateCursor(p.FCreatingControlClass);
    if (!p.DesignMode && p.FMouseControl && p.FMouseControl->GetReference())
        return crHandPoint;
    return crDefault;
}

// ---------------------------------------------------------------------------
// Point editing (9 to 13)

void TFlexPointEditTool::Enter()
{
    TFlexPanel& p = Panel();
    p.SetRubberRect({});
    p.FPrevToolMode = ftmPointEdit;
    // Point editing works on one object: with exactly one selected it becomes the edit-point
    // object, otherwise the selection is dropped.
    if (p.FSelected.size() == 1)
        p.SetEditPointControl(p.FSelected.front());
    else
        p.UnselectAll();
    p.RefreshEditPoints();
}

void TFlexPointEditTool::MouseDown(TShiftState shift)
{
    // The press of a double click is ignored here.
    if (!(shift & ssDouble))
        Panel().MouseDownPointEdit(shift);
}

void TFlexPointEditTool::Track() { Panel().TrackHover(); }

int TFlexPointEditTool::ReturnMode() const { return Panel().FPrevToolMode; }

int TFlexPointEditTool::Cursor()
{
    TFlexPanel& p = Panel();
    TFlexControl* c = p.FEditPointControl;
    if (!c)
        return crShapeCursor;
    const bool ctrl = (p.FShift & ssCtrl) != 0;
    const int index = p.EditPointAt(p.FMousePoint.X, p.FMousePoint.Y);
    // With Ctrl, and unless the object's layer is not moveable, a point shows close (for an open
    // end) or delete, and empty space shows add only when a guide exists. Ctrl over a layer that
    // is not moveable falls through to the plain shape cursor.
    if (ctrl && !(c->Layer() && !c->Layer()->GetMoveable())) {
        if (index >= 0)
            return p.IsOpenEndNode(index) ? crShapeCloseCursor : crShapeDelCursor;
        return p.FEditPointGuide.Count > 0 ? crShapeAddCursor : crShapeCursor;
    }
    if (!ctrl) {
        TFlexPanel::TSegmentHit hit;
        // Without Ctrl, a point under the mouse wins over a segment.
        if (index >= 0)
            return crShapeMoveCursor;
        if (p.SegmentAt(p.FMousePoint.X, p.FMousePoint.Y, hit))
            return hit.Curve ? crShapeMoveCurveCursor : crShapeMoveLineCursor;
    }
    return crShapeCursor;
}

void TFlexPointDragTool::Enter()
{
    TFlexPanel& p = Panel();
    // The object's points are recorded in the history before BeginPointsEdit, inside the gesture's
    // group. Without an edit-point object only the group is opened.
    p.OpenGestureGroup(ActionClassOf<TPanelPointsHistoryGroup>());
    if (TFlexControl* c = p.FEditPointControl) {
        p.FHistory->RecordAction(ActionClassOf<TPointsHistoryAction>(), c);
        c->BeginPointsEdit();
        // The ID lets Leave find the object again, or skip it if it is gone.
        p.FPointsEditId = c->GetID();
    }
}

void TFlexPointDragTool::Leave(bool)
{
    TFlexPanel& p = Panel();
    TScopeGuard end([&p] { p.EndGestureGroup(ActionClassOf<TPanelPointsHistoryGroup>()); });
    // The point index is reset only in ftmPointEditing; other modes that reach this Leave keep it.
    // The link and segment state of the drag is cleared in every mode.
    if (Mode() == ftmPointEditing)
        p.FEditPointIndex = -1;
    p.FSegment = {};
    p.FLinkTargetControl = nullptr;
    p.FLinkTargetIndex = -1;
    const uint32_t id = p.FPointsEditId;
    p.FPointsEditId = 0;
    if (TFlexControl* c = id ? p.FindControlByID(id) : nullptr)
        c->EndPointsEdit();
}

void TFlexPointDragTool::Track() { Panel().TrackPointDrag(); }

bool TFlexPointDragTool::MouseUp()
{
    TFlexPanel& p = Panel();
    // A connector end released over a link point is linked there.
    if (p.FEditPointControl && p.FEditPointControl->IsConnector() && p.FLinkTargetIndex >= 0)
        p.LinkConnectorEnd(p.FEditPointIndex > 0);
    return true;
}

int TFlexPointDragTool::ReturnMode() const { return Panel().FPrevToolMode; }

int TFlexPointDragTool::Cursor()
{
    TFlexPanel& p = Panel();
    // A new line or curve being drawn shows its class's cursor.
    if (p.FCreatingControlClass && p.FPrevToolMode != ftmPointEdit)
        return CreateCursor(p.FCreatingControlClass);
    return crShapeMoveCursor;
}

bool TFlexSegmentDragTool::CanEnter()
{
    const TFlexPanel& p = Panel();
    // Refused unless there is an edit-point object and a segment was hit; the panel then stays in
    // its current state.
    return p.FEditPointControl && p.FSegment.Index0 >= 0;
}

void TFlexSegmentDragTool::Enter()
{
    TFlexPanel& p = Panel();
    // Set before the base Enter, so the first TrackSegmentDrag starts from the press point; the
    // base then records the history and begins the points edit.
    p.FSegmentLast = p.MouseDoc();
    TFlexPointDragTool::Enter();
}

void TFlexSegmentDragTool::Track() { Panel().TrackSegmentDrag(); }

int TFlexSegmentDragTool::Cursor() { return Panel().FSegment.Curve ? crShapeMoveCurveCursor : crShapeMoveCursor; }

void TFlexContinueHoverTool::MouseDown(TShiftState shift)
{
    // A double click goes to selection handling; a single press goes to MouseDownContinue.
    if (shift & ssDouble)
        Panel().MouseDownSelect(shift);
    else
        Panel().MouseDownContinue();
}

void TFlexContinueHoverTool::Track() { Panel().TrackHover(); }

int TFlexContinueHoverTool::Cursor() { return crContinuePolyCursor; }

// ---------------------------------------------------------------------------
// Panning (14, 15)

void TFlexPanTool::MouseDown(TShiftState shift)
{
    // A single press starts panning; the press of a double click does nothing.
    if (!(shift & ssDouble))
        Panel().SetToolMode(ftmPanning);
}

int TFlexPanTool::Cursor() { return crPanCursor; }

void TFlexPanningTool::Enter()
{
    TFlexPanel& p = Panel();
    // The scroll position at the press is saved for TrackPan. BeginFrozenPan is paired with
    // EndFrozenPan in Leave, whether or not the pan was taken back.
    p.FPanStart = {p.FScrollPos[0], p.FScrollPos[1]};
    p.BeginFrozenPan();
}

void TFlexPanningTool::Leave(bool) { Panel().EndFrozenPan(); }

void TFlexPanningTool::Track() { Panel().TrackPan(); }

int TFlexPanningTool::ReturnMode() const
{
    const TFlexPanel& p = Panel();
    // With TempTool set the pan returns to FPrevToolMode; otherwise to ftmPan.
    return p.TempTool ? int(p.FPrevToolMode) : int(ftmPan);
}

int TFlexPanningTool::Cursor() { return crPanningCursor; }

} // namespace varnex
