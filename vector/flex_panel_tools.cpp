// The panel's tool modes: what the mouse and the keys do in each mode, the
// selection markers and their hit test, the rubber bands, resizing the
// selection, creating objects, and editing the points of one path object.
// Every gesture that changes the document is one history group, opened when
// its mode is entered and ended when it is left.

#include "platform/cursors.h"
#include "platform/live_guard.h"
#include "platform/scope_guard.h"
#include "platform/user_feedback.h"
#include "platform/win_math.h"
#include "vector/editor_cursors.h"
#include "vector/flex_containers.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"
#include "vector/flex_utils.h"
#include "vector/flex_panel.h"
#include "vector/flex_tool_states.h"
#include "vector/link_props.h"
#include "vector/path_geometry.h"
#include "vector/units.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnex {

namespace {

// Routes the panel's mouse and key events to the current tool state object, which SetToolState
// swaps in and out; CreateToolState maps each mode number to one state class, and a change asked
// for while another change runs is parked in FAskedTool and made afterwards. A press records
// FMousePoint, FMouseDownPoint, FShift and the Modified flag, and CancelGesture uses these
// together with FGestureAction to take a gesture back. Resizing recomputes every selected object
// from FResizeStartRect and its own ResizeRect on each call, mirroring and scaling them into the
// new rect. Point editing acts on FEditPointControl and keeps FPointSelected as long as its point
// count. Hit tests are made in client pixels and geometry in document units.
constexpr int MarkerSize = 6;
// Half the side of an edit point's square less one (x - 2 .. x + 3).
constexpr int PointHalf = 2;
// How far beyond its square an edit point is still hit.
constexpr int PointHitSlack = 2;
// A rubber band narrower than this (pixels) was a click.
constexpr int PointClickPixels = 4;
// A zoom drag shorter than this in both directions (pixels) counts as a click, so ZoomByBand
// doubles or halves the scale instead of fitting the band.
constexpr int ZoomClickPixels = 3;
// How close (pixels) the mouse must be to an end node to continue a figure.
constexpr int ContinueDistance = 5;
// Key codes the panel handles itself (the window system's numbers).
constexpr int KeyEscape = 0x01000000;

// A missing property counts as read-only, so an object without a Width or Height property is
// treated as not sizable in that direction.
bool ReadOnlyProp(TFlexControl* c, TCustomProp* prop) { return !prop || c->Props().IsReadOnly(prop); }

// The points of an object and its figures (from the object or built here).
void ReadPoints(TFlexControl* c, TPointArray& points, TPointTypeArray& types, TPathInfo& info)
{
    c->GetPointsEx(points, types);
    // When GetPointsEx gives arrays whose length differs from GetPointCount or from each other,
    // both are rebuilt point by point, so callers always get two arrays of equal length.
    if (static_cast<int>(points.size()) != c->GetPointCount() || points.size() != types.size()) {
        points.clear();
        types.clear();
        for (int i = 0; i < c->GetPointCount(); ++i) {
            points.push_back(c->GetPoint(i));
            types.push_back(c->GetPointType(i));
        }
    }
    // The count is taken from the arrays actually read, before GetPathInfo splits them into the
    // figures that the callers index.
    info.PointCount = static_cast<int32_t>(points.size());
    GetPathInfo(points, types, info);
}

// The client rect of the selection cut to a frame no window reaches: the
// markers of a selection larger than half the coordinate range keep their
// sizes and middles in range (and off the window, where they were).
TRect MarkerFrame(const TRect& r)
{
    // 1 << 29 is a quarter of the int32 range, so inflating the clamped rect by 8 and halving its
    // width cannot overflow: a full-range rect becomes ±536870912, whose width 2^30 still fits
    // after the markers' arithmetic.
    constexpr int32_t limit = 1 << 29;
    return {std::clamp(r.Left, -limit, limit), std::clamp(r.Top, -limit, limit), std::clamp(r.Right, -limit, limit),
        std::clamp(r.Bottom, -limit, limit)};
}

} // namespace

// ---------------------------------------------------------------------------
// Modes

void TFlexPanel::SetCreatingControlClass(TFlexControlClass cls)
{
    // Only objects of a registered class are made (none ends creating).
    if (cls == FCreatingControlClass || (cls && !IsControlClassRegistered(cls)))
        return;
    FCreatingControlClass = cls;
    UpdateCursor();
}

TFlexControl* TFlexPanel::FindControlAtPoint(int32_t x, int32_t y)
{
    // Without an active scheme nothing is ever under the mouse.
    return FActiveScheme ? FActiveScheme->FindControlAtPoint(x, y) : nullptr;
}

// False when there is no state; otherwise whatever the current state reports.
bool TFlexPanel::InGesture() const { return FTool && FTool->IsGesture(); }

void TFlexPanel::SetToolMode(int mode)
{
    // Modes outside the ftmSelect..ftmPanning range are ignored, and so is any change while the
    // panel is being destroyed.
    if (mode < ftmSelect || mode > ftmPanning || FDestroying)
        return;
    if (FToolChanging) {
        // During a change the new state is only queued, marked as asked for by mode, so it is
        // dropped at the end of SetToolState if that mode is current by then.
        AskForTool(CreateToolState(mode), true);
        return;
    }
    // Asking for the current mode again only refreshes the cursor: the state is not left and
    // re-entered, so no history group is closed or reopened.
    if (mode == FToolMode) {
        UpdateCursor();
        return;
    }
    SetToolState(CreateToolState(mode));
}

// Mode and state class are one to one; a hover mode such as ftmMove and its gesture mode ftmMoving
// are separate states. An unknown mode gives null, which SetToolState ignores.
std::unique_ptr<TFlexToolState> TFlexPanel::CreateToolState(int mode)
{
    switch (mode) {
    case ftmSelect: return std::make_unique<TFlexSelectTool>(*this);
    case ftmSelecting: return std::make_unique<TFlexSelectBandTool>(*this);
    case ftmZoom: return std::make_unique<TFlexZoomTool>(*this);
    case ftmZooming: return std::make_unique<TFlexZoomBandTool>(*this);
    case ftmMove: return std::make_unique<TFlexMoveHoverTool>(*this);
    case ftmMoving: return std::make_unique<TFlexMoveTool>(*this);
    case ftmResize: return std::make_unique<TFlexResizeHoverTool>(*this);
    case ftmResizing: return std::make_unique<TFlexResizeTool>(*this);
    case ftmCreating: return std::make_unique<TFlexCreateSizeTool>(*this);
    case ftmPointEdit: return std::make_unique<TFlexPointEditTool>(*this);
    case ftmPointSelecting: return std::make_unique<TFlexPointBandTool>(*this);
    case ftmPointEditing: return std::make_unique<TFlexPointDragTool>(*this);
    case ftmCurveMoving: return std::make_unique<TFlexSegmentDragTool>(*this);
    case ftmCurveContinue: return std::make_unique<TFlexContinueHoverTool>(*this);
    case ftmPan: return std::make_unique<TFlexPanTool>(*this);
    case ftmPanning: return std::make_unique<TFlexPanningTool>(*this);
    default: return nullptr;
    }
}

void TFlexPanel::SetToolState(std::unique_ptr<TFlexToolState> state)
{
    // A null state, a state made for another panel, or a call while destroying leaves the current
    // tool untouched.
    if (!state || &state->Panel() != this || FDestroying)
        return;
    if (FToolChanging) {
        // Queued without the by-mode mark, so it is always entered afterwards, even when its mode
        // is already the current one.
        AskForTool(std::move(state), false);
        return;
    }
    // A state whose CanEnter refuses is dropped and the current state stays.
    if (!state->CanEnter())
        return;
    {
        // FModeChanging stays true for the whole change, so unselects done by Leave or Enter do
        // not start a second change through ModeAfterUnselect.
        TValueRestorer<bool> changing(FModeChanging, true);
        // Both stay alive until the change is through, whatever their handlers do.
        const std::shared_ptr<TFlexToolState> old = FTool;
        const std::shared_ptr<TFlexToolState> next(std::move(state));
        // When either state shows edit points, their area is invalidated before and after, so the
        // old points are erased and the new ones drawn.
        const bool points = (old && old->ShowsEditPoints()) || next->ShowsEditPoints();
        if (points)
            InvalidateEditPointArea();
        {
            // A tool asked for while the old state leaves or the new one
            // enters waits until both are through (see AskForTool).
            TValueRestorer<bool> toolChanging(FToolChanging, true);
            {
                // The new tool holds even when leaving the old one raised.
                TScopeGuard store([&] {
                    // FTool and FToolMode change only after Leave, so the old state still is the
                    // current tool while it leaves.
                    FTool = next;
                    FToolMode = next->Mode();
                });
                // Leave is told through FCancelling whether the gesture is being cancelled rather
                // than finished.
                if (old)
                    old->Leave(FCancelling);
            }
            // Enter runs with FTool and FToolMode already naming the new state.
            next->Enter();
        }
        if (points)
            InvalidateEditPointArea();
        UpdateCursor();
        // OnToolMode fires after the cursor is updated, so a handler sees the new mode and cursor.
        if (OnToolMode)
            OnToolMode(this);
    }
    // Only the last tool asked for during the change is handled here. One asked for by mode whose
    // mode is already current only gets the cursor refreshed, as SetToolMode itself would do; any
    // other is made through this method again, which can queue and make further ones in turn.
    if (std::unique_ptr<TFlexToolState> asked = std::move(FAskedTool)) {
        if (FAskedToolByMode && asked->Mode() == FToolMode)
            UpdateCursor();
        else
            SetToolState(std::move(asked));
    }
}

void TFlexPanel::AskForTool(std::unique_ptr<TFlexToolState> state, bool byMode)
{
    // Made current once the change under way is through, so that each state
    // is left once and only after it was entered whole, and what a state
    // opened (a history group, a resize or points edit of its objects) is
    // closed by its own Leave. The last tool asked for is the one made.
    FAskedTool = std::move(state);
    // Remembers whether the request came through SetToolMode, which decides at the end of
    // SetToolState whether a request for the mode that is already current gets dropped.
    FAskedToolByMode = byMode;
}

void TFlexPanel::ModeAfterUnselect()
{
    // Unselects made while a mode changes or a gesture is cancelled never start another mode
    // change.
    if (FModeChanging || FCancelling)
        return;
    // An object leaving the selection while it records a step of its own (it
    // is being freed) or while a command holds the recording (grouping) cannot
    // end the gesture's group now: the gesture, with nothing left to act on,
    // ends with the mouse release or Escape.
    if (InGesture() && FHistory->OpenGroup() &&
        (FHistory->OpenGroup() != FGestureAction || FHistory->IsRecordingDisabled()))
        return;
    // Only states whose EndsOnUnselect is true go back, and only when the previous mode differs
    // from the current one.
    if (FTool && FTool->EndsOnUnselect() && FToolMode != FPrevToolMode)
        SetToolMode(FPrevToolMode);
}

void TFlexPanel::OpenGestureGroup(THistoryActionClass cls)
{
    // A gesture that already holds a group (a creation) keeps it.
    if (FHistory->OpenGroup())
        return;
    // BeginPanelGroup may give no action, and then nothing is kept. Otherwise FGestureAction keeps
    // the group's action, so CancelGesture can check it is still the newest step, and
    // FGestureGroup keeps the first class opened for EndGestureGroup.
    if (THistoryAction* action = FHistory->BeginPanelGroup(cls)) {
        FGestureAction = action;
        if (!FGestureGroup)
            FGestureGroup = cls;
    }
}

void TFlexPanel::EndGestureGroup(THistoryActionClass defaultClass)
{
    // Closes with the class the gesture opened, or with the caller's default when none was opened,
    // and clears it so that the next gesture starts without one.
    const THistoryActionClass cls = FGestureGroup ? FGestureGroup : defaultClass;
    FGestureGroup = nullptr;
    FHistory->EndPanelGroup(cls);
}

void TFlexPanel::ReturnFromGesture()
{
    const std::shared_ptr<TFlexToolState> tool = FTool;
    // No tool, or a negative ReturnMode, means there is no mode to go back to, and nothing
    // changes.
    const int mode = tool ? tool->ReturnMode() : -1;
    if (mode >= 0)
        SetToolMode(mode);
}

void TFlexPanel::CancelGesture()
{
    if (!InGesture())
        return;
    // FCancelling makes ModeAfterUnselect ignore the unselects that follow, and it is what
    // SetToolState passes to the state's Leave.
    TValueRestorer<bool> cancelling(FCancelling, true);
    // The action is taken and cleared before the state is left, because leaving the gesture ends
    // its group.
    THistoryAction* action = FGestureAction;
    FGestureAction = nullptr;
    const int mode = FToolMode;
    const TPoint panStart = FPanStart;
    ReturnFromGesture();
    if (FToolMode == mode) // no way back: the normal mode
        SetToolMode(ftmSelect);
    // The gesture's step, when it recorded one, is taken back and forgotten.
    const int index = FHistory->ActionIndex();
    // The step is undone only when it is still the newest action and no group is open, then
    // deleted from the history. If anything was recorded after it, it stays.
    if (action && index >= 0 && FHistory->GetAction(index) == action && !FHistory->OpenGroup()) {
        FHistory->Undo();
        FHistory->DeleteActions(index, -1);
    }
    // Panning recorded no step, so cancelling it puts both scroll positions back to where they
    // were at the press.
    if (mode == ftmPanning) {
        SetScrollPos(0, panStart.X);
        SetScrollPos(1, panStart.Y);
    }
    // The document's modified flag goes back to what MouseDown saved, since the undone step left
    // the document as it was.
    Modified = FGestureModified;
    FindUnderMouse();
}

// ---------------------------------------------------------------------------
// Mouse

TPoint TFlexPanel::MouseDoc() const { return ClientToDoc(FMousePoint); }

void TFlexPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    FMousePoint = {x, y};
    FShift = shift;
    // Position and shift are stored for every button so that tracking sees them; only a left
    // press, and never a second one during a gesture, starts anything.
    if (button != mbLeft || InGesture())
        return;
    FMouseDownPoint = {x, y};
    FGestureAction = nullptr;
    FGestureGroup = nullptr;
    // Snapshot that CancelGesture and a failed creation use to restore Modified.
    FGestureModified = Modified;
    // The state is held by a local copy, so it stays alive even when its MouseDown makes another
    // state current.
    if (const std::shared_ptr<TFlexToolState> tool = FTool)
        tool->MouseDown(shift);
    UpdateCursor();
}

void TFlexPanel::MouseDownSelect(TShiftState shift)
{
    // With a creation class set, any left press creates an object instead of selecting.
    if (FCreatingControlClass) {
        CreateAtMouse();
        return;
    }
    TFlexControl* found = FindControlAtPoint(FMousePoint.X, FMousePoint.Y);
    // Ctrl always starts a band: without Shift the band selects from an empty selection, with
    // Shift it toggles objects in and out of the current one.
    if (shift & ssCtrl) {
        if (!(shift & ssShift))
            UnselectAll();
        SetToolMode(ftmSelecting);
    } else if (shift & ssShift) {
        if (!found)
            SetToolMode(ftmSelecting);
        else if (IsSelected(found))
            Unselect(found);
        else
            Select(found);
    } else if (found) {
        // Clicking an unselected object makes it the only selection, in one selection update so
        // handlers are told once.
        if (!IsSelected(found)) {
            BeginSelectionUpdate();
            TScopeGuard end([this] { EndSelectionUpdate(); });
            UnselectAll();
            Select(found);
        }
        // Moving starts only when the selection is not empty after the selection handlers have
        // run.
        if (!FSelected.empty())
            SetToolMode(ftmMoving);
    } else {
        UnselectAll();
        SetToolMode(ftmSelecting);
    }
    // Only when the press left the mode at ftmSelect and TempTool is set: it then pans, except in
    // run mode over an object that has a reference.
    if (TempTool && FToolMode == ftmSelect && (DesignMode || !found || !found->GetReference()))
        SetToolMode(ftmPanning);
}

void TFlexPanel::CreateAtMouse()
{
    const THistoryActionClass createGroup = ActionClassOf<TPanelCreateControlsHistoryGroup>();
    // Cleared so that OpenGestureGroup records the creation class as the gesture's group.
    FGestureGroup = nullptr;
    OpenGestureGroup(createGroup);
    try {
        UnselectAll();
        const TPoint doc = MouseDoc();
        TFlexControl* control = CreateControl(FCreatingControlClass, doc.X, doc.Y, true);
        if (!control) {
            // A handler freed it while it was made.
            EndGestureGroup(createGroup);
            return;
        }
        // A handler of the selection or of the link may free the new object:
        // the creation then ends with what was recorded.
        TLiveGuard alive(control->LiveTracker());
        Select(control);
        // A new connector whose press lies on a link point has its first end linked there at once.
        if (alive && control->IsConnector()) {
            FindLinkTarget();
            if (FLinkTargetIndex >= 0)
                LinkConnectorEnd(false);
        }
        if (!alive) {
            EndGestureGroup(createGroup);
            return;
        }
        TFlexEndPointInfo info;
        control->GetEndPointInfo(info);
        // An object that can be continued starts as a drag of its last point, so the mouse drags
        // out its end from the press.
        if (info.CanContinue && control->GetPointCount() > 0) {
            FPointSelected.assign(static_cast<size_t>(control->GetPointCount()), false);
            StartEditPointDrag(control, control->GetPointCount() - 1, FMousePoint.X, FMousePoint.Y);
        } else if (ReadOnlyProp(control, control->WidthProp) && ReadOnlyProp(control, control->HeightProp)) {
            SetToolMode(ftmMoving);
        } else {
            SetToolMode(ftmCreating);
        }
    } catch (const std::exception& e) {
        // A creation that failed leaves nothing of itself: its group is
        // closed (and what it recorded taken back), the panel is idle again.
        QString message = QString::fromUtf8(e.what());
        // A message of the library's own Exception type replaces the text of what().
        if (const auto* own = dynamic_cast<const Exception*>(&e))
            message = own->Message();
        // Inside a gesture CancelGesture takes everything back; otherwise the same steps are done
        // by hand after the group is closed.
        if (InGesture()) {
            CancelGesture();
        } else {
            THistoryAction* action = FGestureAction;
            FGestureAction = nullptr;
            EndGestureGroup(createGroup);
            const int index = FHistory->ActionIndex();
            if (action && index >= 0 && FHistory->GetAction(index) == action && !FHistory->OpenGroup()) {
                FHistory->Undo();
                FHistory->DeleteActions(index, -1);
            }
            Modified = FGestureModified;
        }
        FGestureGroup = nullptr;
        // Whatever mode the failure left, the panel goes back to the mode in use before the
        // creation.
        if (FToolMode != FPrevToolMode)
            SetToolMode(FPrevToolMode);
        TUserFeedback::ShowError(message);
    }
}

void TFlexPanel::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    FMousePoint = {x, y};
    FShift = shift;
    TrackMouse();
}

void TFlexPanel::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    FMousePoint = {x, y};
    FShift = shift;
    if (button != mbLeft)
        return;
    // A state whose MouseUp returns true has ended its gesture, and the panel goes to that state's
    // return mode.
    if (const std::shared_ptr<TFlexToolState> tool = FTool; tool && tool->MouseUp())
        ReturnFromGesture();
    // The object under the mouse is found anew after the gesture, since the gesture may have
    // moved, created or removed objects.
    FindUnderMouse();
    Click();
}

void TFlexPanel::Click()
{
    // Acts only in run mode, in plain select mode and over an object: clicking an object whose
    // reference is a scheme makes that scheme active.
    if (DesignMode || FToolMode != ftmSelect || !FMouseControl)
        return;
    if (auto* scheme = dynamic_cast<TFlexCustomScheme*>(FMouseControl->GetReference()))
        SetActiveScheme(scheme);
}

void TFlexPanel::KeyDown(int key, TShiftState shift)
{
    FShift = shift;
    // The state gets the key first; only when it does not take the key does Escape cancel a
    // gesture.
    if (const std::shared_ptr<TFlexToolState> tool = FTool; tool && tool->KeyDown(key, shift))
        return;
    if (key == KeyEscape && InGesture()) {
        CancelGesture();
        return;
    }
    // A changed shift state alone can change what tracking does, so the tool tracks again.
    TrackMouse();
}

void TFlexPanel::KeyUp(int, TShiftState shift)
{
    FShift = shift;
    TrackMouse();
}

void TFlexPanel::TrackMouse()
{
    if (const std::shared_ptr<TFlexToolState> tool = FTool)
        tool->Track();
    UpdateCursor();
}

void TFlexPanel::FindUnderMouse()
{
    TFlexControl* found = FindControlAtPoint(FMousePoint.X, FMousePoint.Y);
    SetMouseControl(found);
    TrackMouse();
}

void TFlexPanel::TrackHover()
{
    TFlexControl* found = FindControlAtPoint(FMousePoint.X, FMousePoint.Y);
    SetMouseControl(found);
    // In point editing, and in a resize entered from it, hovering a marker switches between the
    // two modes; the markers count only in design mode.
    if (FToolMode == ftmPointEdit || (FToolMode == ftmResize && FPrevToolMode == ftmPointEdit)) {
        // The selection can be resized from edit-points mode.
        const int marker = DesignMode ? MarkerAtPoint(FMousePoint.X, FMousePoint.Y) : 0;
        if (marker > 0 && FToolMode == ftmPointEdit) {
            SetToolMode(ftmResize);
        } else if (marker == 0 && FToolMode == ftmResize) {
            SetToolMode(ftmPointEdit);
        } else if (FToolMode == ftmPointEdit && ShowEditPointGuide) {
            // Elsewhere in point editing the guide follows the mouse.
            RefreshEditPoints();
        }
        return;
    }
    // In run mode the hover modes below are not chosen.
    if (!DesignMode)
        return;
    int mode = ftmSelect;
    // Markers win over everything else; moving is offered only over a selected object when no
    // object is being point-edited.
    if (MarkerAtPoint(FMousePoint.X, FMousePoint.Y) > 0) {
        mode = ftmResize;
    } else if (!FEditPointControl && found && IsSelected(found)) {
        mode = ftmMove;
    } else if (FEditPointControl && FCreatingControlClass &&
               FEditPointControl->ControlClass() == FCreatingControlClass) {
        const int index = EditPointAt(FMousePoint.X, FMousePoint.Y);
        // Only an end node of an open figure in an object of the class being created can be
        // continued; FEditPointIndex keeps that end for MouseDownContinue.
        if (index >= 0 && IsOpenEndNode(index)) {
            const TRect doc = FEditPointControl->GetDocRect();
            const TPoint p = FEditPointControl->GetPoint(index);
            const TPoint c = DocToClient({p.X + doc.Left, p.Y + doc.Top});
            // Example: a node at client (100, 50) and the mouse at (104, 47) are within 5 pixels
            // on both axes, so the mode becomes ftmCurveContinue.
            if (std::abs(c.X - FMousePoint.X) <= ContinueDistance &&
                std::abs(c.Y - FMousePoint.Y) <= ContinueDistance) {
                mode = ftmCurveContinue;
                FEditPointIndex = index;
            }
        }
    }
    if (mode != FToolMode)
        SetToolMode(mode);
}

void TFlexPanel::SetRubberRect(const TRect& rect)
{
    if (rect == FRubberRect)
        return;
    // The old and the new band are each invalidated grown by RemoveScale(2, FScale) on every side,
    // so the edges of the dotted frame are covered too.
    if (!FRubberRect.IsEmpty())
        InvalidateDocRect(InflateRect(FRubberRect, RemoveScale(2, FScale), RemoveScale(2, FScale)));
    FRubberRect = rect;
    if (!FRubberRect.IsEmpty())
        InvalidateDocRect(InflateRect(FRubberRect, RemoveScale(2, FScale), RemoveScale(2, FScale)));
}

void TFlexPanel::SnapDelta(const TRect& rect, TPoint& delta, int resizeKind)
{
    // The delta is changed in place, and only when a grid exists and snapping is on; moves pass 0
    // as resizeKind.
    if (FGrid && FGrid->GetSnapToGrid())
        DoSnap(rect, delta, FGrid->GetHSize(), FGrid->GetVSize(), FGrid->GetHOffset(), FGrid->GetVOffset(), resizeKind,
            FGrid->GetSnapStyle());
}

void TFlexPanel::DoSnap(const TRect& rect, TPoint& delta, int32_t hSize, int32_t vSize, int32_t hOffset,
    int32_t vOffset, int resizeKind, TFlexSnaps snapStyle)
{
    if (FGrid)
        FGrid->DoSnap(rect, delta, hSize, vSize, hOffset, vOffset, resizeKind, snapStyle);
}

// ---------------------------------------------------------------------------
// The grid's settings

bool TFlexPanel::ShowGrid() const { return FGrid && FGrid->GetVisible(); }

void TFlexPanel::SetShowGrid(bool value)
{
    if (!FGrid || FGrid->GetVisible() == value)
        return;
    // Whether the grid shows is no part of the document: no undo step, and
    // the document is as modified as it was.
    const bool modified = Modified;
    // The guard turns recording back on and restores the flag even when SetVisible throws.
    FHistory->DisableRecording();
    TScopeGuard back([&] {
        FHistory->EnableRecording();
        Modified = modified;
    });
    FGrid->SetVisible(value);
}

bool TFlexPanel::ShowPixGrid() const { return FGrid && FGrid->GetShowPixGrid(); }
void TFlexPanel::SetShowPixGrid(bool value)
{
    if (FGrid)
        FGrid->SetShowPixGrid(value);
}
bool TFlexPanel::SnapToGrid() const { return FGrid && FGrid->GetSnapToGrid(); }
void TFlexPanel::SetSnapToGrid(bool value)
{
    if (FGrid)
        FGrid->SetSnapToGrid(value);
}
// Without a grid the getters give neutral values (no snaps, dots, clNone, 0) and the setters do
// nothing.
TFlexSnaps TFlexPanel::SnapStyle() const { return FGrid ? FGrid->GetSnapStyle() : TFlexSnaps(0); }
void TFlexPanel::SetSnapStyle(TFlexSnaps value)
{
    if (FGrid)
        FGrid->SetSnapStyle(value);
}
TFlexGridStyle TFlexPanel::GridStyle() const { return FGrid ? FGrid->GetGridStyle() : gsDots; }
void TFlexPanel::SetGridStyle(TFlexGridStyle value)
{
    if (FGrid)
        FGrid->SetGridStyle(value);
}
TColor TFlexPanel::GridColor() const { return FGrid ? FGrid->GetGridColor() : clNone; }
void TFlexPanel::SetGridColor(TColor value)
{
    if (FGrid)
        FGrid->SetGridColor(value);
}
TColor TFlexPanel::GridPixColor() const { return FGrid ? FGrid->GetGridPixColor() : clNone; }
void TFlexPanel::SetGridPixColor(TColor value)
{
    if (FGrid)
        FGrid->SetGridPixColor(value);
}
int32_t TFlexPanel::GridHorizSize() const { return FGrid ? FGrid->GetHSize() : 0; }
void TFlexPanel::SetGridHorizSize(int32_t value)
{
    if (FGrid)
        FGrid->SetHSize(value);
}
int32_t TFlexPanel::GridVertSize() const { return FGrid ? FGrid->GetVSize() : 0; }
void TFlexPanel::SetGridVertSize(int32_t value)
{
    if (FGrid)
        FGrid->SetVSize(value);
}

void TFlexPanel::TrackMove()
{
    // With auto-drag enabled and the mouse outside the window's client rect, StartAutoDrag takes
    // over and the selection is not moved on this call.
    if (AutoDragEnabled && FHost && FHost->HasWindow() && !FHost->ClientRect().Contains(FMousePoint)) {
        StartAutoDrag();
        return;
    }
    const TPoint doc = MouseDoc();
    // The top-left the selection should have, with FMoveStart as the offset of the mouse in the
    // selection. Example: offset (10, 20) and the mouse at document (150, 260) give (140, 240); a
    // selection at (100, 200) then moves by (40, 40).
    const TPoint wanted{doc.X - FMoveStart.X, doc.Y - FMoveStart.Y};
    const TRect sel = FSelectionRect;
    TPoint delta{wanted.X - sel.Left, wanted.Y - sel.Top};
    SnapDelta(sel, delta, 0);
    if (delta.X != 0 || delta.Y != 0)
        MoveSelected(delta.X, delta.Y);
}

void TFlexPanel::TrackResize()
{
    // Resizes only while the left button is down.
    if (!(FShift & ssLeft))
        return;
    const TPoint doc = MouseDoc();
    int32_t dx = doc.X - FMoveStart.X;
    int32_t dy = doc.Y - FMoveStart.Y;
    if (dx > 0)
        dx += 1000;
    if (dy > 0)
        dy += 1000;
    // A creation always drags the bottom-right marker (8), so the new object grows from the press
    // point; Ctrl keeps the aspect ratio.
    ResizeSelection(dx, dy, FToolMode == ftmCreating ? 8 : FResizeMarker, true, (FShift & ssCtrl) != 0);
}

void TFlexPanel::ResizeSelection(int32_t dx, int32_t dy, int markerKind, bool snap, bool keepAspect, bool heightDriven)
{
    // Markers are numbered as MarkerAtPoint gives them: 1, 2, 3 across the top, 4 and 5 at the
    // left and right, 6, 7, 8 across the bottom.
    if (markerKind < 1 || markerKind > 8 || FSelected.empty())
        return;
    if (FToolMode != ftmResizing && FToolMode != ftmCreating) {
        // A resize of its own: one step, and the mode it was called in again.
        const int back = FToolMode;
        SetToolMode(ftmResizing);
        TScopeGuard leave([&] { SetToolMode(back); });
        ResizeSelection(dx, dy, markerKind, snap, keepAspect, heightDriven);
        return;
    }
    // Each call starts again from the rect the resize began with, so dx and dy are the whole
    // offset since then and rounding does not build up over calls.
    const TRect saved = FResizeStartRect;
    if (snap && FGrid && FGrid->GetSnapToGrid()) {
        TFlexSnaps style = FGrid->GetSnapStyle();
        const TFlexSnaps edges = SnapBit(snLeft) | SnapBit(snTop) | SnapBit(snRight) | SnapBit(snBottom);
        // When the style names any edge, all four edges snap, so the marker's edges take part
        // whichever edges were named; apart from these only the center and all bits are kept.
        if (style & edges)
            style = static_cast<TFlexSnaps>(edges | (style & SnapBit(snCenter)) | (style & SnapBit(snAll)));
        // The marker's edges of the rect the gesture started with, moved by the delta.
        TPoint delta{dx, dy};
        DoSnap(saved, delta, FGrid->GetHSize(), FGrid->GetVSize(), FGrid->GetHOffset(), FGrid->GetVOffset(), markerKind,
            style);
        dx = delta.X;
        dy = delta.Y;
    }
    // The top and bottom middle markers change only the height, the left and right ones only the
    // width.
    if (markerKind == 2 || markerKind == 7)
        dx = 0;
    if (markerKind == 4 || markerKind == 5)
        dy = 0;
    const int32_t w = saved.Width();
    const int32_t h = saved.Height();
    // The sign tells which way a delta grows the size. Example: marker 1 on a 100-wide rect
    // dragged by dx = -30 gives newW = 100 + 30 = 130.
    const int sx = (markerKind == 1 || markerKind == 4 || markerKind == 6) ? -1 : 1;
    const int sy = markerKind <= 3 ? -1 : 1;
    int64_t newW = int64_t(w) + sx * int64_t(dx);
    int64_t newH = int64_t(h) + sy * int64_t(dy);
    if (keepAspect && w > 0 && h > 0) {
        const bool byHeight = heightDriven || markerKind == 2 || markerKind == 7;
        // Example: a 200 by 100 rect with newW = 300 gets newH = 300 * 100 / 200 = 150, keeping
        // the sign. Middle markers, and callers asking for it, drive the width from the height
        // instead.
        if (byHeight)
            newW = (newW < 0 ? -1 : 1) * int64_t(Round(std::abs(double(newH)) * w / h));
        else
            newH = (newH < 0 ? -1 : 1) * int64_t(Round(std::abs(double(newW)) * h / w));
    }
    // Sizes are limited to half the int32 range on either side.
    newW = std::clamp<int64_t>(newW, -int64_t(INT32_MAX) / 2, int64_t(INT32_MAX) / 2);
    newH = std::clamp<int64_t>(newH, -int64_t(INT32_MAX) / 2, int64_t(INT32_MAX) / 2);
    // The edge opposite the marker stays; a negative size flips the rect over
    // it. The moving edge stops at the ends of the coordinate range.
    const bool movesLeft = sx < 0;
    const bool movesTop = sy < 0;
    // A middle marker leaves the other axis alone unless the aspect is kept, which then sizes that
    // axis from its fixed edge as well.
    const bool horizontal = !(markerKind == 2 || markerKind == 7) || keepAspect;
    const bool vertical = !(markerKind == 4 || markerKind == 5) || keepAspect;
    TRect rect = saved;
    if (horizontal) {
        const int64_t fixed = movesLeft ? saved.Right : saved.Left;
        // Example: Left 0, Right 100 and newW = 130 for marker 1 give Left -30, Right 100. Dragged
        // past the far edge, newW = -20 gives 100..120, and flipX is set.
        const int64_t moving = std::clamp<int64_t>(movesLeft ? fixed - newW : fixed + newW, INT32_MIN, INT32_MAX);
        rect.Left = int32_t(std::min(fixed, moving));
        rect.Right = int32_t(std::max(fixed, moving));
    }
    if (vertical) {
        const int64_t fixed = movesTop ? saved.Bottom : saved.Top;
        const int64_t moving = std::clamp<int64_t>(movesTop ? fixed - newH : fixed + newH, INT32_MIN, INT32_MAX);
        rect.Top = int32_t(std::min(fixed, moving));
        rect.Bottom = int32_t(std::max(fixed, moving));
    }
    const bool flipX = horizontal && newW < 0;
    const bool flipY = vertical && newH < 0;
    // Scale factors from the start size to the new size; a zero start size gives 1, and place then
    // spans the whole new extent.
    const double kx = w == 0 ? 1.0 : double(rect.Width()) / w;
    const double ky = h == 0 ? 1.0 : double(rect.Height()) / h;

    BeginSelectionUpdate();
    TScopeGuard end([this] { EndSelectionUpdate(); });
    // Objects are mirrored only when the flip state differs from the last call, so dragging back
    // over the fixed edge mirrors them back once.
    if (flipX != FFlippedX || flipY != FFlippedY) {
        const bool mirrorX = flipX != FFlippedX;
        const bool mirrorY = flipY != FFlippedY;
        const TRect now = FSelectionRect;
        TTransformInfo info;
        info.Center = {now.Left + now.Width() / 2, now.Top + now.Height() / 2};
        if (mirrorX) {
            info.Mirror = true;
            TransformSelected(info);
        }
        if (mirrorY) {
            info.Mirror = true;
            // A mirror together with a half turn is a vertical mirror.
            info.Rotate = 180;
            TransformSelected(info);
        }
        // A handler told of a mirrored link may free any of them.
        const TWatchedControls mirrored(FSelected);
        for (size_t i = 0; i < mirrored.Size(); ++i)
            if (mirrored.Alive(i))
                mirrored[i]->MirrorResizeLinks(mirrorX, mirrorY);
        FFlippedX = flipX;
        FFlippedY = flipY;
        // The saved rect is mirrored with its objects, to match the flip state now recorded.
        if (mirrorX)
            std::swap(FSavedSelectionRect.Left, FSavedSelectionRect.Right);
        if (mirrorY)
            std::swap(FSavedSelectionRect.Top, FSavedSelectionRect.Bottom);
    }
    // An object's rect kept by BeginResize (relative to the saved selection's
    // top-left), mirrored, scaled and placed in the new rect.
    auto place = [&](TFlexControl* c) {
        TRect r = c->ResizeRect();
        // Example: with w = 100, a ResizeRect spanning 10..30 becomes 70..90 when flipped
        // horizontally.
        if (FFlippedX)
            r = {w - r.Right, r.Top, w - r.Left, r.Bottom};
        if (FFlippedY)
            r = {r.Left, h - r.Bottom, r.Right, h - r.Top};
        // Example: kx = 1.3 puts a ResizeRect left of 70 at rect.Left + 91.
        TRect placed{rect.Left + int32_t(Round(r.Left * kx)), rect.Top + int32_t(Round(r.Top * ky)),
            rect.Left + int32_t(Round(r.Right * kx)), rect.Top + int32_t(Round(r.Bottom * ky))};
        // A selection without width (a new object) takes the new width whole.
        if (w == 0)
            placed.Left = rect.Left, placed.Right = rect.Right;
        if (h == 0)
            placed.Top = rect.Top, placed.Bottom = rect.Bottom;
        return placed;
    };
    // A handler told of a new rect may free any object of the selection or
    // below it: what went is touched no more.
    const TWatchedControls selected(FSelected);
    for (size_t i = 0; i < selected.Size(); ++i) {
        TFlexControl* c = selected[i];
        // Skipped are objects that went, left the selection, lie on a read-only layer or are no
        // longer in the fsResizing state.
        if (!selected.Alive(i) || !IsSelected(c) || (c->Layer() && c->Layer()->GetReadOnly()) ||
            !c->HasState(fsResizing))
            continue;
        // The objects below are listed before SetDocRect, since setting the rect may change them.
        TWatchedControls belowList;
        {
            TPassControlRec walk;
            TFlexControl* below = BeginControlWalk(c, walk);
            // The object BeginControlWalk returns is not listed: the list starts with the next one
            // of the walk.
            for (below = below ? NextControlInWalk(walk) : nullptr; below; below = NextControlInWalk(walk))
                belowList.Add(below);
        }
        c->SetDocRect(place(c));
        if (!selected.Alive(i))
            continue;
        // The objects below it: a group under a resize leaves its members to
        // the panel. One below a group whose Width (Height) is read-only keeps
        // its horizontal (vertical) extent.
        for (size_t k = 0; k < belowList.Size(); ++k) {
            TFlexControl* below = belowList[k];
            if (!belowList.Alive(k) || !selected.Alive(i) || !below->HasState(fsResizing))
                continue;
            bool keepX = false;
            bool keepY = false;
            // Climbs from the object's parent up to c itself; a read-only Width or Height anywhere
            // on that chain keeps the matching extent.
            for (TFlexControl* p = below->Parent(); p; p = p == c ? nullptr : p->Parent()) {
                keepX = keepX || ReadOnlyProp(p, p->WidthProp);
                keepY = keepY || ReadOnlyProp(p, p->HeightProp);
            }
            TRect placed = place(below);
            const TRect now = below->GetDocRect();
            if (keepX)
                placed.Left = now.Left, placed.Right = now.Right;
            if (keepY)
                placed.Top = now.Top, placed.Bottom = now.Bottom;
            below->SetDocRect(placed);
        }
    }
}

void TFlexPanel::TrackPointDrag()
{
    TFlexControl* c = FEditPointControl;
    if (!c || FEditPointIndex < 0 || FEditPointIndex >= c->GetPointCount())
        return;
    const TRect doc = c->GetDocRect();
    const TPoint p = c->GetPoint(FEditPointIndex);
    // Edit points are kept relative to the object's rect; this is the dragged point in document
    // units.
    const TPoint current{p.X + doc.Left, p.Y + doc.Top};
    const TPoint target = MouseDoc();
    TPoint delta{target.X - current.X, target.Y - current.Y};
    // A connector's point looks for a link point under the mouse, and one that is found is aimed
    // at exactly, in place of snapping.
    if (c->IsConnector())
        FindLinkTarget();
    if (FLinkTargetIndex >= 0)
        delta = {FLinkTargetPoint.X - current.X, FLinkTargetPoint.Y - current.Y};
    else
        SnapDelta({current.X, current.Y, current.X, current.Y}, delta, 0);
    if (delta.X == 0 && delta.Y == 0)
        return;
    // The point flags are resized to the point count when it changed, so MoveEditPoint gets a flag
    // for each point.
    if (static_cast<int>(FPointSelected.size()) != c->GetPointCount())
        FPointSelected.assign(static_cast<size_t>(c->GetPointCount()), false);
    InvalidateEditPointArea();
    // The delta is taken from the point's current place, so after the move the point sits at the
    // target even when an earlier move fell short.
    c->MoveEditPoint(FEditPointIndex, delta, (FShift & ssCtrl) != 0, true, FPointSelected);
    InvalidateEditPointArea();
    RefreshEditPoints();
}

void TFlexPanel::TrackSegmentDrag()
{
    TFlexControl* c = FEditPointControl;
    if (!c || FSegment.Index0 < 0)
        return;
    const TPoint target = MouseDoc();
    TPoint delta{target.X - FSegmentLast.X, target.Y - FSegmentLast.Y};
    SnapDelta({FSegmentLast.X, FSegmentLast.Y, FSegmentLast.X, FSegmentLast.Y}, delta, 0);
    if (delta.X == 0 && delta.Y == 0)
        return;
    InvalidateEditPointArea();
    // FSegmentLast advances only when MoveSegmentPoint reports a move, so a refused move is tried
    // again with the whole distance next time.
    if (c->MoveSegmentPoint(FSegment.Index0, FSegment.Index1, FSegment.T, delta))
        FSegmentLast = {FSegmentLast.X + delta.X, FSegmentLast.Y + delta.Y};
    InvalidateEditPointArea();
    RefreshEditPoints();
}

void TFlexPanel::TrackPan()
{
    if (!ScrollBarShown(0) && !ScrollBarShown(1))
        return;
    const int32_t dx = FMousePoint.X - FMouseDownPoint.X;
    const int32_t dy = FMousePoint.Y - FMouseDownPoint.Y;
    // Scrolls against the mouse, from the positions at the press. Example: pressed at x = 200 with
    // position 500, the mouse at 150 gives position 550.
    if (ScrollBarShown(0))
        SetScrollPos(0, FPanStart.X - dx);
    if (ScrollBarShown(1))
        SetScrollPos(1, FPanStart.Y - dy);
}

// ---------------------------------------------------------------------------
// Leaving the band modes

void TFlexPanel::ToggleBandSelection()
{
    // Needs an active scheme and a band that is not empty.
    if (!FActiveScheme || FRubberRect.IsEmpty())
        return;
    const TRect band = FRubberRect;
    BeginSelectionUpdate();
    TScopeGuard end([this] { EndSelectionUpdate(); });
    // A handler told of a selection may free any of them: what went is
    // touched no more.
    const TWatchedControls children(FActiveScheme->Children());
    for (size_t i = 0; i < children.Size(); ++i) {
        TFlexControl* c = children[i];
        // What the user cannot see is not taken by a band.
        if (!children.Alive(i) || !c->GetVisible() || (c->Layer() && !c->Layer()->GetVisible()))
            continue;
        const TRect r = c->GetDocRect();
        // An object lying wholly in the band is always taken; one merely overlapping it only when
        // SelectPartialOverlapped is set. Example: band (0, 0, 100, 100) and object (90, 90, 120,
        // 120) overlap but it is not inside.
        const bool inside =
            r.Left >= band.Left && r.Top >= band.Top && r.Right <= band.Right && r.Bottom <= band.Bottom;
        const bool touches = r.Left < band.Right && band.Left < r.Right && r.Top < band.Bottom && band.Top < r.Bottom;
        if (!(inside || (SelectPartialOverlapped && touches)))
            continue;
        if (IsSelected(c))
            Unselect(c);
        else
            Select(c);
    }
}

void TFlexPanel::ToggleBandPoints()
{
    const TRect band = FRubberRect;
    const int32_t click = RemoveScale(PointClickPixels, FScale);
    // A band under PointClickPixels in both directions was a click: it makes the object under the
    // mouse the only selection, unless it is the one being edited.
    if (band.Width() < click && band.Height() < click) {
        TFlexControl* found = FindControlAtPoint(FMousePoint.X, FMousePoint.Y);
        if (found != FEditPointControl) {
            BeginSelectionUpdate();
            TScopeGuard end([this] { EndSelectionUpdate(); });
            UnselectAll();
            if (found)
                Select(found);
        }
        return;
    }
    TFlexControl* c = FEditPointControl;
    if (!c)
        return;
    const TRect doc = c->GetDocRect();
    for (int i = 0; i < c->GetPointCount(); ++i) {
        // Control points are never selected.
        if (c->GetPointType(i) == ptControl)
            continue;
        const TPoint p = c->GetPoint(i);
        if (band.Contains({p.X + doc.Left, p.Y + doc.Top}))
            SetPointSelected(i, !IsPointSelected(i));
    }
}

void TFlexPanel::ZoomByBand()
{
    const TRect band = FRubberRect;
    // A drag shorter than 3 pixels on both axes was a click.
    const bool dragged = std::abs(FMousePoint.X - FMouseDownPoint.X) >= ZoomClickPixels ||
                         std::abs(FMousePoint.Y - FMouseDownPoint.Y) >= ZoomClickPixels;
    int64_t scale;
    if (dragged && !FZoomOut) {
        const TRect pixels = DocToClientRect(band);
        const double rx = pixels.Width() < 1 ? 1.0 : double(ClientWidth()) / pixels.Width();
        const double ry = pixels.Height() < 1 ? 1.0 : double(ClientHeight()) / pixels.Height();
        // Fits the band to the window by the tighter axis. Example: an 800 by 600 window and a 200
        // by 100 pixel band give 4 and 6, so a scale of 100 becomes 400.
        scale = int64_t(Round(FScale * std::min(rx, ry)));
    } else {
        scale = FZoomOut ? FScale / 2 : int64_t(FScale) * 2;
    }
    // The result is held to MinScale..MaxScale, and the band is passed as the area to zoom to.
    ZoomToPoint(int32_t(std::clamp<int64_t>(scale, MinScale, MaxScale)), &band);
}

// ---------------------------------------------------------------------------
// Edit points

void TFlexPanel::StartEditPointDrag(TFlexControl* control, int index, int32_t x, int32_t y)
{
    if (!control || index < 0 || index >= control->GetPointCount())
        return;
    FMousePoint = {x, y};
    if (control != FEditPointControl)
        SetEditPointControl(control);
    // SetEditPointControl can refuse the object; then no drag starts.
    if (control != FEditPointControl)
        return;
    FEditPointIndex = index;
    SetToolMode(ftmPointEditing);
}

bool TFlexPanel::IsPointSelected(int index) const
{
    // Out of range indices, including those of a stale flag array, read as not selected.
    return index >= 0 && index < static_cast<int>(FPointSelected.size()) && FPointSelected[size_t(index)];
}

void TFlexPanel::SetPointSelected(int index, bool value)
{
    if (!FEditPointControl || index < 0 || index >= FEditPointControl->GetPointCount())
        return;
    if (static_cast<int>(FPointSelected.size()) != FEditPointControl->GetPointCount())
        FPointSelected.assign(static_cast<size_t>(FEditPointControl->GetPointCount()), false);
    // An unchanged flag neither repaints nor notifies the object.
    if (FPointSelected[size_t(index)] == value)
        return;
    FPointSelected[size_t(index)] = value;
    InvalidateEditPointArea();
    FEditPointControl->DoNotify(fnSelectPoint);
}

// Hit tests in client pixels; the first point in index order that is hit wins. Example: a point
// drawn at client x = 100 covers 98..102 and is hit from 96 to 104.
int TFlexPanel::EditPointAt(int32_t x, int32_t y)
{
    TFlexControl* c = FEditPointControl;
    if (!c)
        return -1;
    const TRect doc = c->GetDocRect();
    const int reach = PointHalf + PointHitSlack;
    for (int i = 0; i < c->GetPointCount(); ++i) {
        const TPoint p = c->GetPoint(i);
        const TPoint s = DocToClient({p.X + doc.Left, p.Y + doc.Top});
        if (x >= s.X - reach && x < s.X + PointHalf + 1 + PointHitSlack && y >= s.Y - reach &&
            y < s.Y + PointHalf + 1 + PointHitSlack)
            return i;
    }
    return -1;
}

bool TFlexPanel::SegmentAt(int32_t x, int32_t y, TSegmentHit& hit)
{
    hit = {};
    TFlexControl* c = FEditPointControl;
    if (!c || c->GetPointCount() < 2)
        return false;
    TPointArray points;
    TPointTypeArray types;
    TPathInfo info;
    ReadPoints(c, points, types, info);
    const TRect doc = c->GetDocRect();
    const TPoint d = ClientToDoc({x, y});
    const TPoint local{d.X - doc.Left, d.Y - doc.Top};
    // The reach is turned into document units, at least 1, for PointOnPath.
    const int32_t tolerance = std::max(1, RemoveScale(PointHalf + PointHitSlack, FScale));
    const int n = static_cast<int>(points.size());
    float best = 0;
    // Each segment on its own: the nearest one within reach wins.
    for (const TPathFigureInfo& f : info.Figures) {
        if (f.LastNode < 0)
            continue;
        // An open figure's last segment starts at the node before its last node; a closed figure
        // also has the segment from its last node back to the first.
        const int last = f.IsClosed ? f.LastNode : f.LastNode - 1;
        for (int i = f.FirstNode; i <= last && i < n;) {
            // A control point where a segment should start ends the scan of this figure.
            if (types[size_t(i)] == ptControl)
                break;
            const bool curve = i + 2 < n && types[size_t(i) + 1] == ptControl && types[size_t(i) + 2] == ptControl;
            // A curve is a node followed by two control points; a ptEndNodeClose node joins back
            // to the figure's first node.
            const int end = types[size_t(i)] == ptEndNodeClose ? f.FirstNode : (curve ? i + 3 : i + 1);
            if (end >= n)
                break;
            // Each segment becomes a path of its own, so PointOnPath measures the distance to it
            // alone.
            TPointArray segment{points[size_t(i)]};
            TPointTypeArray segmentTypes{ptNode};
            if (curve) {
                segment.push_back(points[size_t(i) + 1]);
                segment.push_back(points[size_t(i) + 2]);
                segmentTypes.push_back(ptControl);
                segmentTypes.push_back(ptControl);
            }
            segment.push_back(points[size_t(end)]);
            segmentTypes.push_back(ptEndNode);
            TNearestPointInfo nearest;
            nearest.Index = -1;
            if (PointOnPath(segment, segmentTypes, local, nullptr, &nearest, tolerance, false, true) &&
                (hit.Index0 < 0 || nearest.SqrDist < best)) {
                best = nearest.SqrDist;
                hit.Index0 = i;
                hit.Index1 = end;
                hit.Curve = curve;
                // The nearest segment wins. A curve keeps its parameter within 0.05..0.95; a line
                // is taken at its middle.
                hit.T = curve ? std::clamp(double(nearest.CurveT), 0.05, 0.95) : 0.5;
            }
            i += curve ? 3 : 1;
        }
    }
    return hit.Index0 >= 0;
}

bool TFlexPanel::IsOpenEndNode(int index)
{
    TFlexControl* c = FEditPointControl;
    if (!c || index < 0 || index >= c->GetPointCount())
        return false;
    TPointArray points;
    TPointTypeArray types;
    TPathInfo info;
    ReadPoints(c, points, types, info);
    const int32_t figure = GetFigureIndex(info, index);
    if (figure < 0)
        return false;
    const TPathFigureInfo& f = info.Figures[size_t(figure)];
    // True only for the first or last node of an open figure.
    return !f.IsClosed && f.LastNode >= 0 && (index == f.FirstNode || index == f.LastNode);
}

void TFlexPanel::MouseDownPointEdit(TShiftState shift)
{
    TFlexControl* c = FEditPointControl;
    // With no object being point-edited, a press selects the object under the mouse, or clears the
    // selection on empty space.
    if (!c) {
        TFlexControl* found = FindControlAtPoint(FMousePoint.X, FMousePoint.Y);
        BeginSelectionUpdate();
        TScopeGuard end([this] { EndSelectionUpdate(); });
        UnselectAll();
        if (found)
            Select(found);
        return;
    }
    // Objects on a layer that cannot be moved are not edited.
    if (c->Layer() && !c->Layer()->GetMoveable())
        return;
    const int index = EditPointAt(FMousePoint.X, FMousePoint.Y);
    if (shift & ssCtrl) {
        // One step of its own: close, delete or insert; none when nothing changed.
        TPointArray oldPoints;
        TPointTypeArray oldTypes;
        TPathInfo oldInfo;
        ReadPoints(c, oldPoints, oldTypes, oldInfo);
        const THistoryActionClass group = ActionClassOf<TPanelPointsHistoryGroup>();
        THistoryAction* step = FHistory->BeginPanelGroup(group);
        TScopeGuard endGroup([&] {
            if (!step)
                return;
            FHistory->EndPanelGroup(group);
            TPointArray points;
            TPointTypeArray types;
            TPathInfo info;
            ReadPoints(c, points, types, info);
            const int at = FHistory->ActionIndex();
            // The group is deleted only when the points and types equal those read before and it
            // is still the newest step with no group open.
            if (points == oldPoints && types == oldTypes && at >= 0 && FHistory->GetAction(at) == step &&
                !FHistory->OpenGroup())
                FHistory->DeleteActions(at, -1);
        });
        // The points are recorded before any change, so undo restores them.
        FHistory->RecordAction(ActionClassOf<TPointsHistoryAction>(), c);
        c->BeginPointsEdit();
        TScopeGuard endEdit([c] { c->EndPointsEdit(); });
        if (index >= 0) {
            // Ctrl on an open end closes its figure by marking the last node ptEndNodeClose; on
            // another node it deletes that node while more than two nodes remain; on empty space
            // it inserts a point.
            if (IsOpenEndNode(index)) {
                TPointArray points;
                TPointTypeArray types;
                TPathInfo info;
                ReadPoints(c, points, types, info);
                const TPathFigureInfo& f = info.Figures[size_t(GetFigureIndex(info, index))];
                c->SetPointType(f.LastNode, ptEndNodeClose);
            } else if (c->GetPointType(index) != ptControl && c->GetNodeCount() > 2) {
                c->DeletePoint(index);
            }
        } else {
            const TRect doc = c->GetDocRect();
            TPoint at = MouseDoc();
            // A shown guide gives the point to insert; without one the mouse position is snapped
            // to the grid.
            if (FEditPointGuide.Count > 0) {
                at = FEditPointGuide.Point;
            } else {
                TPoint delta;
                SnapDelta({at.X, at.Y, at.X, at.Y}, delta, 0);
                at = {at.X + delta.X, at.Y + delta.Y};
            }
            c->InsertNearestPoint({at.X - doc.Left, at.Y - doc.Top});
        }
        // Indices shift when points are added or removed, so all point flags are cleared.
        FPointSelected.assign(static_cast<size_t>(c->GetPointCount()), false);
        RefreshEditPoints();
        return;
    }
    // Off the points, a press on a segment drags the segment; elsewhere it starts a band, which
    // keeps the point selection only with Shift.
    if (index < 0) {
        TSegmentHit hit;
        if (SegmentAt(FMousePoint.X, FMousePoint.Y, hit)) {
            FSegment = hit;
            SetToolMode(ftmCurveMoving);
        } else {
            if (!(shift & ssShift))
                FPointSelected.assign(static_cast<size_t>(c->GetPointCount()), false);
            InvalidateControl(c);
            SetToolMode(ftmPointSelecting);
        }
        return;
    }
    // Pressing an unselected node selects it, alone unless Shift is held; a selected node keeps
    // the selection so that all selected points are dragged together.
    if (!IsPointSelected(index) && c->GetPointType(index) != ptControl) {
        if (!(shift & ssShift)) {
            FPointSelected.assign(static_cast<size_t>(c->GetPointCount()), false);
            InvalidateControl(c);
        }
        SetPointSelected(index, true);
    }
    StartEditPointDrag(c, index, FMousePoint.X, FMousePoint.Y);
}

void TFlexPanel::MouseDownContinue()
{
    TFlexControl* c = FEditPointControl;
    const int end = FEditPointIndex;
    // Without a continuable end the press is handled as a plain select click.
    if (!c || !IsOpenEndNode(end)) {
        SetToolMode(ftmSelect);
        MouseDownSelect(FShift);
        return;
    }
    TPointArray points;
    TPointTypeArray types;
    TPathInfo info;
    ReadPoints(c, points, types, info);
    const TPathFigureInfo& f = info.Figures[size_t(GetFigureIndex(info, end))];
    const bool atLast = end == f.LastNode;
    const TRect doc = c->GetDocRect();
    const TPoint p = c->GetPoint(end);
    // At the last node the copy goes after it and takes over the end type; at the first node it
    // goes in before it.
    const int at = atLast ? end + 1 : end;
    // The new node and its drag are one step.
    FGestureGroup = ActionClassOf<TPanelPointsHistoryGroup>();
    OpenGestureGroup(FGestureGroup);
    FHistory->RecordAction(ActionClassOf<TPointsHistoryAction>(), c);
    int inserted = -1;
    {
        c->BeginUpdate();
        TScopeGuard endUpdate([c] { c->EndUpdate(); });
        inserted = c->InsertPoint(at, p);
        if (inserted >= 0 && atLast) {
            c->SetPointType(end, ptNode);
            c->SetPointType(inserted, ptEndNode);
        }
    }
    (void)doc;
    // When the point could not be inserted, the group is closed and the panel returns to select
    // mode.
    if (inserted < 0) {
        EndGestureGroup(FGestureGroup);
        SetToolMode(ftmSelect);
        return;
    }
    FPointSelected.assign(static_cast<size_t>(c->GetPointCount()), false);
    // The new point lies on the end it copies and is dragged from there.
    StartEditPointDrag(c, inserted, FMousePoint.X, FMousePoint.Y);
}

void TFlexPanel::RefreshEditPoints()
{
    TFlexControl* c = FEditPointControl;
    if (!c) {
        // With no object being point-edited the flags are emptied and any guide still shown is
        // erased.
        FPointSelected.clear();
        if (FEditPointGuide.Count > 0) {
            InvalidateEditPointArea();
            FEditPointGuide = {};
        }
        return;
    }
    if (static_cast<int>(FPointSelected.size()) != c->GetPointCount())
        FPointSelected.assign(static_cast<size_t>(c->GetPointCount()), false);
    TFlexEditPointGuide guide;
    // A guide is shown only in point editing, off the points, and over a segment or with Ctrl
    // held.
    if (ShowEditPointGuide && FToolMode == ftmPointEdit && EditPointAt(FMousePoint.X, FMousePoint.Y) < 0 &&
        c->GetPointCount() > 0) {
        TSegmentHit hit;
        if (SegmentAt(FMousePoint.X, FMousePoint.Y, hit) || (FShift & ssCtrl))
            c->GetEditPointGuide(MouseDoc(), guide);
    }
    // The old and the new guide are repainted only when the guide changed.
    const bool changed = guide.Count != FEditPointGuide.Count || guide.Points != FEditPointGuide.Points;
    if (changed)
        InvalidateEditPointArea();
    FEditPointGuide = std::move(guide);
    if (changed)
        InvalidateEditPointArea();
}

void TFlexPanel::InvalidateEditPointArea()
{
    // Does nothing without a window or while the panel is being destroyed.
    if (!FHost || !FHost->HasWindow() || FDestroying)
        return;
    TRect area;
    bool any = false;
    auto add = [&](const TPoint& doc) {
        const TPoint s = DocToClient(doc);
        // Each point gets an 11 by 11 pixel square; all squares are merged into one rect. Example:
        // points at (10, 10) and (40, 20) give (5, 5, 46, 26).
        const TRect r{s.X - 5, s.Y - 5, s.X + 6, s.Y + 6};
        area = any ? UnionRect(area, r) : r;
        any = true;
    };
    if (TFlexControl* c = FEditPointControl) {
        const TRect doc = c->GetDocRect();
        for (int i = 0; i < c->GetPointCount(); ++i) {
            const TPoint p = c->GetPoint(i);
            add({p.X + doc.Left, p.Y + doc.Top});
        }
    }
    for (const TPoint& p : FEditPointGuide.Points)
        add(p);
    if (any)
        FHost->InvalidateRect(area);
}

void TFlexPanel::FindLinkTarget()
{
    FLinkTargetControl = nullptr;
    FLinkTargetIndex = -1;
    if (!FActiveScheme)
        return;
    const int reach = PointHalf + PointHitSlack;
    // The objects under the mouse, topmost first: a link point on an edge (or
    // in the middle of an unfilled shape) counts as under the mouse too.
    const std::vector<TFlexControl*> children(FActiveScheme->Children());
    // The edited object itself, hidden objects, objects without link points and objects whose
    // paint rect, grown by the reach, does not hold the mouse are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TFlexControl* c = *it;
        if (c == FEditPointControl || !c->GetVisible() || (c->Layer() && !c->Layer()->GetVisible()) ||
            c->GetLinkPointCount() <= 0 || !InflateRect(c->GetPaintRect(), reach, reach).Contains(FMousePoint))
            continue;
        // Link points lie in their object's own frame.
        const TPoint origin = c->GetDocRect().TopLeft();
        for (int i = 0; i < c->GetLinkPointCount(); ++i) {
            const TPoint local = c->GetLinkPoint(i);
            const TPoint p{local.X + origin.X, local.Y + origin.Y};
            const TPoint s = DocToClient(p);
            // The first link point within the reach wins, and FLinkTargetPoint is kept in document
            // units.
            if (std::abs(s.X - FMousePoint.X) <= reach && std::abs(s.Y - FMousePoint.Y) <= reach) {
                FLinkTargetControl = c;
                FLinkTargetIndex = i;
                FLinkTargetPoint = p;
                return;
            }
        }
    }
}

void TFlexPanel::LinkConnectorEnd(bool lastEnd)
{
    TFlexControl* c = FSelected.empty() ? nullptr : FSelected.front();
    // The object being point-edited takes precedence over the first selected object.
    if (FEditPointControl)
        c = FEditPointControl;
    if (!c || !FLinkTargetControl || FLinkTargetIndex < 0)
        return;
    TCustomProp* linkA = nullptr;
    TCustomProp* linkB = nullptr;
    c->GetLinkProps(linkA, linkB);
    // The last end uses the second link property, the first end the first; a property of another
    // kind is left alone.
    auto* prop = dynamic_cast<TLinkPointProp*>(lastEnd ? linkB : linkA);
    if (!prop)
        return;
    prop->SetLinkPoint(FLinkTargetPoint);
    prop->SetLinkedControl(FLinkTargetControl);
}

// ---------------------------------------------------------------------------
// Markers and what the tools draw

TRegion TFlexPanel::GetMarkersRegion()
{
    if (FSelectionRect.IsEmpty())
        return {};
    // With HideSelection and TabStop set, an unfocused panel shows no markers.
    if (HideSelection && TabStop && !(FHost && FHost->Focused()))
        return {};
    // Markers are 6 pixels square, 8 pixels outside the selection. Example: a zero-size selection
    // at (50, 50) gives (42, 42, 58, 58) and hx = 5, so the top markers span 42..48, 47..53 and
    // 52..58.
    const TRect r = InflateRect(MarkerFrame(DocToClientRect(FSelectionRect)), 8, 8);
    const int32_t hx = (r.Right - r.Left - MarkerSize) / 2;
    const int32_t hy = (r.Bottom - r.Top - MarkerSize) / 2;
    const TPoint corners[8] = {{r.Left, r.Top}, {r.Left + hx, r.Top}, {r.Right - MarkerSize, r.Top},
        {r.Left, r.Top + hy}, {r.Right - MarkerSize, r.Top + hy}, {r.Right - MarkerSize, r.Bottom - MarkerSize},
        {r.Left + hx, r.Bottom - MarkerSize}, {r.Left, r.Bottom - MarkerSize}};
    TRegion region;
    for (const TPoint& p : corners)
        region = region.Xored(TRegion(TRect{p.X, p.Y, p.X + MarkerSize, p.Y + MarkerSize}));
    return region;
}

int TFlexPanel::MarkerAtPoint(int32_t x, int32_t y)
{
    // Only a point inside the region of a marker counts.
    if (!GetMarkersRegion().Contains(x, y))
        return 0;
    const TRect r = InflateRect(MarkerFrame(DocToClientRect(FSelectionRect)), 6, 6);
    const int32_t tx = (r.Right - r.Left) / 3;
    // The rect is cut into thirds to tell the markers apart. Example: 94..206 gives tx = 37, so x
    // below 131 is the left column, up to 169 the middle one.
    const int32_t ty = (r.Bottom - r.Top) / 3;
    auto column = [&](int left, int middle, int right) {
        if (x < r.Left + tx)
            return left;
        if (x <= r.Right - tx)
            return middle;
        return right;
    };
    if (y < r.Top + ty)
        return column(1, 2, 3);
    if (y > r.Bottom - ty)
        return column(6, 7, 8);
    if (x < r.Left + tx)
        return 4;
    if (x > r.Right - tx)
        return 5;
    return 0;
}

void TFlexPanel::InvalidateSelectionMarkers()
{
    if (FSelectionRect.IsEmpty() || !FHost || !FHost->HasWindow() || FDestroying)
        return;
    // The selection grown by 8 pixels, the space the markers take.
    FHost->InvalidateRect(InflateRect(DocToClientRect(FSelectionRect), 8, 8));
}

void TFlexPanel::InvertMarkers(TCanvas& canvas)
{
    const TRegion markers = GetMarkersRegion();
    if (!markers.IsEmpty())
        canvas.InvertRegion(markers);
}

void TFlexPanel::PaintMarkers(TCanvas& canvas)
{
    InvertMarkers(canvas);
    // Edit points are drawn with a not-XOR pen, so drawing them again over the same spot erases
    // them.
    auto square = [&](const TPoint& s, bool filled) {
        TPen pen;
        pen.Mode = pmNotXor;
        pen.Color = clBlack;
        canvas.SetPen(pen);
        canvas.SetBrush({clBlack, filled ? bsSolid : bsClear, {}});
        canvas.Rectangle(s.X - PointHalf, s.Y - PointHalf, s.X + PointHalf + 1, s.Y + PointHalf + 1);
    };
    // Edit points are drawn while the tool shows them or while resizing from point editing; the
    // anchor points are drawn otherwise.
    if (TFlexControl* c = FEditPointControl;
        c && ((FTool && FTool->ShowsEditPoints()) || FPrevToolMode == ftmPointEdit)) {
        const TRect doc = c->GetDocRect();
        const int count = c->GetPointCount();
        auto at = [&](int i) {
            const TPoint p = c->GetPoint(i);
            return DocToClient({p.X + doc.Left, p.Y + doc.Top});
        };
        TPen line;
        line.Mode = pmNotXor;
        line.Style = psDot;
        for (int i = 0; i < count; ++i) {
            if (c->GetPointType(i) != ptControl)
                continue;
            // A control point hangs from the node next to it in its segment.
            const bool first = i > 0 && c->GetPointType(i - 1) != ptControl;
            // A control point after a node hangs from that node; any other hangs from the next
            // point, held to the last index.
            const int node = first ? i - 1 : std::min(i + 1, count - 1);
            canvas.SetPen(line);
            const TPoint a = at(i);
            const TPoint b = at(node);
            canvas.MoveTo(a.X, a.Y);
            canvas.LineTo(b.X, b.Y);
        }
        for (int i = 0; i < count; ++i)
            square(at(i), IsPointSelected(i) && c->GetPointType(i) != ptControl);
        return;
    }
    for (TFlexControl* c : FSelected)
        if (c->AnchorEnabled) {
            TPoint anchor;
            c->GetAnchorPoint(anchor);
            square(anchor, false);
        }
}

void TFlexPanel::DrawEditPointGuide(TCanvas& canvas)
{
    const TFlexEditPointGuide& guide = FEditPointGuide;
    // A guide needs at least two points and one type for each point.
    if (guide.Count < 2 || guide.Points.size() != guide.Types.size())
        return;
    TPen pen;
    pen.Mode = pmNotXor;
    pen.Style = psDot;
    canvas.SetPen(pen);
    canvas.SetBrush({clBlack, bsClear, {}});
    std::vector<TPoint> points;
    for (const TPoint& p : guide.Points)
        points.push_back(DocToClient(p));
    canvas.Polyline(points);
    // Only points with a selection flag get a filled square, and flags beyond the points are
    // ignored.
    for (size_t i = 0; i < points.size() && i < guide.Selected.size(); ++i)
        if (guide.Selected[i]) {
            TPen solid;
            solid.Mode = pmNotXor;
            canvas.SetPen(solid);
            canvas.SetBrush({clBlack, bsSolid, {}});
            canvas.Rectangle(points[i].X - PointHalf, points[i].Y - PointHalf, points[i].X + PointHalf + 1,
                points[i].Y + PointHalf + 1);
        }
}

void TFlexPanel::DrawSelectRect(TCanvas& canvas)
{
    if (FRubberRect.IsEmpty())
        return;
    const TRect r = DocToClientRect(FRubberRect);
    // A band under 2 pixels on either axis is not drawn.
    if (r.Width() < 2 || r.Height() < 2)
        return;
    canvas.DrawFocusRect(r);
}

void TFlexPanel::DrawControlFrame(TCanvas& canvas, TFlexControl* control)
{
    if (!control)
        return;
    const TRect r = control->GetPaintRect();
    TPen pen;
    pen.Color = clBlack;
    canvas.SetPen(pen);
    canvas.SetBrush({clWhite, bsClear, {}});
    canvas.Rectangle(r);
    // The diagonals are drawn only when the rect is at least 2 by 2 pixels.
    if (r.Width() >= 2 && r.Height() >= 2) {
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.MoveTo(r.Right - 1, r.Top);
        canvas.LineTo(r.Left, r.Bottom - 1);
    }
}

void TFlexPanel::PaintToolOverlays(TCanvas& canvas)
{
    const int level = canvas.SaveState();
    // The canvas's pen and brush are restored, whatever the drawing did.
    TScopeGuard back([&] { canvas.RestoreState(level); });
    if (DesignMode) {
        PaintMarkers(canvas);
        DrawEditPointGuide(canvas);
    }
    DrawSelectRect(canvas);
}

// ---------------------------------------------------------------------------
// Cursor, mouse object and hints

void TFlexPanel::UpdateCursor()
{
    if (FDestroying)
        return;
    // Held while it answers: what it asks of the panel may make another tool current.
    const std::shared_ptr<TFlexToolState> tool = FTool;
    int cursor = tool ? tool->Cursor() : int(crDefault);
    // OnUpdateCursor may replace the cursor the tool chose.
    if (OnUpdateCursor)
        OnUpdateCursor(this, cursor);
    FCursor = cursor;
    if (FHost)
        FHost->SetCursor(cursor);
}

void TFlexPanel::SetMouseControl(TFlexControl* control, TFlexControl* subControl)
{
    // Without a sub-control the control stands for itself; an unchanged pair fires no events.
    if (!subControl)
        subControl = control;
    if (control == FMouseControl && subControl == FMouseSubControl)
        return;
    FMouseControl = control;
    FMouseSubControl = subControl;
    // The hint follows the object under the mouse.
    FHintControl = control;
    DoMouseControlChange();
}

void TFlexPanel::DoMouseControlChange()
{
    if (OnMouseControlChange)
        OnMouseControlChange(this);
    DoNeedHint();
}

void TFlexPanel::DoNeedHint()
{
    if (OnNeedHint)
        OnNeedHint(this);
}

void TFlexPanel::DoShowHint(TFlexHintInfo& info, bool& canShow)
{
    if (OnShowHint)
        OnShowHint(this, FHintControl, info, canShow);
}

bool TFlexPanel::GetHint(TFlexHintInfo& info)
{
    info = {};
    if (!FHintControl)
        return false;
    bool canShow = true;
    info.CursorRect = FHintControl->GetPaintRect();
    // The hint starts with the object's paint rect; both the object and the OnShowHint handler may
    // change it or forbid it.
    FHintControl->GetHintInfo(canShow, info);
    DoShowHint(info, canShow);
    // An empty hint string shows no hint.
    return canShow && !info.HintStr.isEmpty();
}

} // namespace varnex
