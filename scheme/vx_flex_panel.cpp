#include "scheme/vx_flex_panel.h"

#include "platform/live_guard.h"
#include "platform/scope_guard.h"
#include "scheme/vx_calc_scheme.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "scheme/vx_units.h"
#include "shapes/flex_connector.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_tool_states.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"

#include <unordered_set>
#include <Qt>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace varnex {

namespace {

// The line being drawn point by point (the point drag of its moving end).
class TVxConnectorDrawTool : public TFlexPointDragTool {
public:
    using TFlexPointDragTool::TFlexPointDragTool;

    bool MouseUp() override
    {
        TFlexPanel& p = Panel();
        TFlexControl* c = p.EditPointControl();
        if (!c)
            return true;
        if (p.LinkTargetIndex() >= 0) {
            // Over a link point: the line ends there, unless it is a point
            // of the object the line begins at.
            TCustomProp* a = nullptr;
            TCustomProp* b = nullptr;
            c->GetLinkProps(a, b);
            auto* begin = dynamic_cast<TLinkPointProp*>(a);
            if (begin && begin->LinkedControl() && begin->LinkedControl() == p.LinkTargetControl())
                return false;
            return TFlexPointDragTool::MouseUp();
        }
        // A bend where the moving end is (the drag snapped it); none while the
        // last segment has no length.
        const int last = c->GetPointCount() - 1;
        if (last < 1)
            return false;
        const TPoint end = c->GetPoint(last);
        const TPoint prev = c->GetPoint(last - 1);
        if (std::abs(int64_t(end.X) - prev.X) < 3 && std::abs(int64_t(end.Y) - prev.Y) < 3)
            return false;
        TLiveGuard alive(c->LiveTracker());
        c->SetPointType(last, ptNode);
        if (!alive)
            return true;
        // The user lays the path out himself: it is not routed anew when
        // its end is linked.
        if (auto* connector = dynamic_cast<TFlexConnector*>(c))
            connector->SetRerouteMode(rmNever);
        if (!alive)
            return true;
        const int added = c->InsertPoint(last + 1, end);
        if (!alive || added < 0)
            return true;
        c->SetPointType(added, ptEndNode);
        if (!alive)
            return true;
        p.StartEditPointDrag(c, added, p.MousePoint().X, p.MousePoint().Y);
        return false;
    }

    bool KeyDown(int key, TShiftState) override
    {
        if (key != Qt::Key_Escape)
            return false;
        // The line ends as it is; the line tool stays chosen for the next one.
        Panel().SetToolMode(Panel().PrevToolMode());
        return true;
    }
};

// A movable label dragged by itself: it is selectable and selected only
// while it is dragged.
class TVxLabelDragTool : public TFlexMoveTool {
public:
    TVxLabelDragTool(TFlexPanel& panel, uint32_t labelId) : TFlexMoveTool(panel), FLabelId(labelId) {}
    void Leave(bool cancelled) override
    {
        TFlexPanel& p = Panel();
        TScopeGuard done([&p, this] {
            if (auto* label = dynamic_cast<TVxLinkTextBase*>(p.FindControlByID(FLabelId))) {
                label->SetSelectableNow(false);
                p.Unselect(label);
            }
        });
        TFlexMoveTool::Leave(cancelled);
    }

private:
    uint32_t FLabelId;
};

// The selection tool: a press on a movable label drags that label alone.
class TVxSelectTool : public TFlexSelectTool {
public:
    TVxSelectTool(TVxFlexPanel& panel) : TFlexSelectTool(panel), FPanel(panel) {}
    void MouseDown(TShiftState shift) override
    {
        auto* label =
            (shift & (ssDouble | ssShift | ssCtrl)) == 0 && !FPanel.CreatingControlClass()
                ? dynamic_cast<TVxLinkTextBase*>(FPanel.MovableLabelAt(FPanel.MousePoint().X, FPanel.MousePoint().Y))
                : nullptr;
        if (!label) {
            TFlexSelectTool::MouseDown(shift);
            return;
        }
        label->SetSelectableNow(true);
        TLiveGuard alive(label->LiveTracker());
        FPanel.UnselectAll();
        if (!alive || !FPanel.Select(label)) {
            if (alive)
                label->SetSelectableNow(false);
            return;
        }
        FPanel.SetToolState(std::make_unique<TVxLabelDragTool>(FPanel, label->GetID()));
    }

private:
    TVxFlexPanel& FPanel;
};

// The panel's two selection handlers are detached for the scope.
class TDetachedSelectionHandlers {
public:
    explicit TDetachedSelectionHandlers(TFlexPanel& panel)
        : FPanel(panel), FBegin(std::exchange(panel.OnBeginSelectionUpdate, nullptr)),
          FEnd(std::exchange(panel.OnEndSelectionUpdate, nullptr))
    {}
    ~TDetachedSelectionHandlers()
    {
        FPanel.OnBeginSelectionUpdate = std::move(FBegin);
        FPanel.OnEndSelectionUpdate = std::move(FEnd);
    }
    TDetachedSelectionHandlers(const TDetachedSelectionHandlers&) = delete;
    TDetachedSelectionHandlers& operator=(const TDetachedSelectionHandlers&) = delete;

private:
    TFlexPanel& FPanel;
    TFlexPanelNotifyEvent FBegin;
    TFlexPanelNotifyEvent FEnd;
};

// An item of StateBlue included for the scope.
class TStateBlueItemGuard {
public:
    TStateBlueItemGuard(TStateBlue& state, TStateBlueItem item)
        : FState(state), FItem(item), FWasIn(state.Contains(item))
    {
        FState.Include(item);
    }
    ~TStateBlueItemGuard()
    {
        if (!FWasIn)
            FState.Exclude(FItem);
    }
    TStateBlueItemGuard(const TStateBlueItemGuard&) = delete;
    TStateBlueItemGuard& operator=(const TStateBlueItemGuard&) = delete;

private:
    TStateBlue& FState;
    TStateBlueItem FItem;
    bool FWasIn;
};

// The objects that were added to the selection leave it again (labels are
// not selectable any more).
class TAddedSelection {
public:
    TAddedSelection(TFlexPanel& panel, const std::vector<TFlexControl*>& added) : FPanel(panel), FAdded(added) {}
    ~TAddedSelection()
    {
        for (size_t i = 0; i < FAdded.Size(); ++i) {
            if (!FAdded.Alive(i))
                continue;
            TFlexControl* c = FAdded[i];
            if (auto* label = dynamic_cast<TVxLinkTextBase*>(c))
                label->SetSelectableNow(false);
            if (FPanel.IsSelected(c))
                FPanel.Unselect(c);
        }
    }
    TAddedSelection(const TAddedSelection&) = delete;
    TAddedSelection& operator=(const TAddedSelection&) = delete;

private:
    TFlexPanel& FPanel;
    TWatchedControls FAdded;
};

bool IsElementOrLine(TFlexControl* c)
{
    return dynamic_cast<TVxControlAbstract*>(c) || dynamic_cast<TVxConnectorAbstract*>(c);
}

} // namespace

// ---------------------------------------------------------------------------
// TVxFlexPanelLine

bool TVxFlexPanelLine::ConnectorToolActive() const
{
    TFlexControlClass cls = CreatingControlClass();
    return cls && ClassInheritsFrom(cls->Class, TFlexConnector::StaticClass());
}

bool TVxFlexPanelLine::DrawingConnector() const { return dynamic_cast<TVxConnectorDrawTool*>(ToolState()) != nullptr; }

std::unique_ptr<TFlexToolState> TVxFlexPanelLine::CreateToolState(int mode)
{
    if (mode == ftmPointEditing && ConnectorToolActive() && PrevToolMode() != ftmPointEdit)
        return std::make_unique<TVxConnectorDrawTool>(*this);
    return TFlexPanel::CreateToolState(mode);
}

void TVxFlexPanelLine::KeyDown(int key, TShiftState shift)
{
    if (key == Qt::Key_Escape && !InGesture())
        UnselectAll();
    TFlexPanel::KeyDown(key, shift);
}

// ---------------------------------------------------------------------------
// TVxFlexPanel

TVxFlexPanel::TVxFlexPanel(IFlexPanelHost* host)
    : TVxFlexPanelLine(host), FCalculation(std::make_unique<TVxCalcScheme>(this))
{
    // The panel's own selection tool from the start (the base made its own
    // while this class was not there yet).
    SetToolState(CreateToolState(ftmSelect));
}

TVxFlexPanel::~TVxFlexPanel()
{
    // While the document is still there: its elements forget the records, and
    // the machine frees them.
    FCalculation.reset();
}

std::vector<TFlexControl*> TVxFlexPanel::SelectLinkedObjects()
{
    // Each object once: the lists of the selected objects are joined
    // through a set (joined into one list, every addition would search it).
    std::vector<TFlexControl*> linked;
    std::vector<TFlexControl*> ofOne;
    std::unordered_set<TFlexControl*> listed;
    for (int i = 0; i < GetSelectedCount(); ++i) {
        GetLinkedLabelsAndPointsKZ(GetSelected(i), ofOne);
        for (TFlexControl* c : ofOne)
            if (listed.insert(c).second)
                linked.push_back(c);
    }
    std::vector<TFlexControl*> added;
    TWatchedControls watched(linked);
    for (size_t i = 0; i < watched.Size(); ++i) {
        if (!watched.Alive(i) || IsSelected(watched[i]))
            continue;
        auto* label = dynamic_cast<TVxLinkTextBase*>(watched[i]);
        if (label)
            label->SetSelectableNow(true);
        if (Select(watched[i]))
            added.push_back(watched[i]);
        else if (label && watched.Alive(i))
            label->SetSelectableNow(false);
    }
    return added;
}

void TVxFlexPanel::SetSelectionHighlight(bool value)
{
    TWatchedControls selected;
    for (int i = 0; i < GetSelectedCount(); ++i)
        selected.Add(GetSelected(i));
    for (size_t i = 0; i < selected.Size(); ++i)
        if (selected.Alive(i))
            if (auto* c = dynamic_cast<IFlexControl*>(selected[i]))
                c->SetHighlight(value);
}

void TVxFlexPanel::CopySelection()
{
    if (GetSelectedCount() == 0)
        return;
    TDetachedSelectionHandlers detached(*this);
    TStateBlueItemGuard copying(StateBlue, sbCopy);
    SetSelectionHighlight(false);
    TScopeGuard highlight([this] { SetSelectionHighlight(true); });
    TAddedSelection added(*this, SelectLinkedObjects());
    CopyToClipboard();
}

void TVxFlexPanel::CutSelection()
{
    if (GetSelectedCount() == 0)
        return;
    TDetachedSelectionHandlers detached(*this);
    TStateBlueItemGuard copying(StateBlue, sbCopy);
    SetSelectionHighlight(false);
    // What a failure leaves selected shows it again (after a cut nothing is).
    TScopeGuard highlight([this] { SetSelectionHighlight(true); });
    TAddedSelection added(*this, SelectLinkedObjects());
    CopyToClipboard();
    TStateBlueItemGuard deleting(StateBlue, sbDelete);
    DeleteSelected();
}

void TVxFlexPanel::DeleteSelection()
{
    if (GetSelectedCount() == 0)
        return;
    TDetachedSelectionHandlers detached(*this);
    TStateBlueItemGuard deleting(StateBlue, sbDelete);
    SetSelectionHighlight(false);
    TScopeGuard highlight([this] { SetSelectionHighlight(true); });
    TAddedSelection added(*this, SelectLinkedObjects());
    DeleteSelected();
}

void TVxFlexPanel::DuplicateSelection(int32_t dx, int32_t dy)
{
    if (GetSelectedCount() == 0)
        return;
    {
        TDetachedSelectionHandlers detached(*this);
        TStateBlueItemGuard copying(StateBlue, sbCopy);
        SetSelectionHighlight(false);
        TAddedSelection added(*this, SelectLinkedObjects());
        Duplicate(dx, dy);
    }
    // The copies stay selected, and show it.
    SetSelectionHighlight(true);
}

void TVxFlexPanel::PasteSelection()
{
    if (!CanPaste())
        return;
    TStateBlueItemGuard pasting(StateBlue, sbPaste);
    PasteFromClipboard();
}

// ---------------------------------------------------------------------------
// Designations

QString TVxFlexPanel::NextFreeDesignation(TFlexControl* control, const QString& prefix)
{
    return NextFreeDesignationIn(this, control, prefix);
}

QString TVxFlexPanel::AutoDesignation(TFlexControl* control) { return AutoDesignationIn(this, control); }

// ---------------------------------------------------------------------------
// What scheme objects ask of their owner

namespace {

// Makes the object selectable (or not again) without a mark in the history:
// labels are selected only for the moment a duplicate copies them.
void SetSelectableQuietly(TFlexControl* control, bool value)
{
    TValueRestorer<bool> noUndo(control->SelectableProp->NoUndo, true);
    control->SetSelectable(value);
}

// Labels are never picked by the user; short-circuit points are.
bool SelectableCopy(const TFlexControl* copy) { return !dynamic_cast<const TVxLinkTextAbstract*>(copy); }

} // namespace

std::vector<TFlexControl*> TVxFlexPanel::DuplicateControls(
    const std::vector<TFlexControl*>& controls, int32_t dx, int32_t dy)
{
    UnselectAll();
    // Those that cannot be picked (labels) can for the copy; each gets back
    // its own state after it.
    std::vector<TFlexControl*> unpickable;
    for (TFlexControl* c : controls)
        if (!c->GetSelectable()) {
            unpickable.push_back(c);
            SetSelectableQuietly(c, true);
        }
    for (TFlexControl* c : controls)
        Select(c);
    Duplicate(dx, dy);
    for (TFlexControl* c : unpickable)
        SetSelectableQuietly(c, false);
    std::vector<TFlexControl*> copies;
    for (int k = 0; k < GetSelectedCount(); ++k)
        copies.push_back(GetSelected(k));
    for (TFlexControl* c : copies)
        if (!SelectableCopy(c))
            SetSelectableQuietly(c, false);
    UnselectAll();
    return copies;
}

void TVxFlexPanel::BeginBatchEdit()
{
    if (FBatchEdits++ > 0)
        return;
    FBatchOnNotify = std::exchange(OnNotify, nullptr);
    FBatchOnPropChanged = std::exchange(OnPropChanged, nullptr);
}

void TVxFlexPanel::EndBatchEdit()
{
    if (FBatchEdits == 0 || --FBatchEdits > 0)
        return;
    OnNotify = std::move(FBatchOnNotify);
    OnPropChanged = std::move(FBatchOnPropChanged);
}

TFlexControl* TVxFlexPanel::CreateControl(TFlexControlClass cls, int32_t left, int32_t top, bool snapIt,
    TFlexLayer* layer, TFlexCustomScheme* scheme, int32_t width, int32_t height)
{
    TStateBlueItemGuard creating(StateBlue, sbCreateControl);
    // The object, its designation, defaults and label are one step (a click
    // on the canvas or a paste already holds its own).
    const THistoryActionClass step = ActionClassOf<TPanelCreateControlsHistoryGroup>();
    const bool opened = History()->BeginPanelGroup(step) != nullptr;
    TScopeGuard endStep([&] {
        if (opened)
            History()->EndPanelGroup(step);
    });
    TFlexControl* control = TVxFlexPanelLine::CreateControl(cls, left, top, snapIt, layer, scheme, width, height);
    if (!control)
        return nullptr;
    TLiveGuard alive(control->LiveTracker());
    control->SetName(AutoDesignation(control));
    if (!alive)
        return nullptr;
    if (IsElementOrLine(control)) {
        if (auto* element = dynamic_cast<TVxControlAbstract*>(control))
            element->LoadDefaultParams();
        else if (auto* line = dynamic_cast<TVxConnectorAbstract*>(control))
            line->LoadDefaultParams();
        if (!alive)
            return nullptr;
        if (CreateDefaultLabels)
            if (auto* pen = dynamic_cast<IFlexControlPen*>(control))
                pen->CreateDefaultLabel();
        if (!alive)
            return nullptr;
    }
    return control;
}

void TVxFlexPanel::LoadFromFiler(TFlexFiler& filer, int mode)
{
    TVxFlexPanelLine::LoadFromFiler(filer, mode);
    if (mode == 1)
        ReleaseStrayPastedLinks();
}

void TVxFlexPanel::ReleaseStrayPastedLinks()
{
    // What the paste made is the selection.
    std::set<const TFlexControl*> pasted;
    std::vector<TFlexControl*> lines;
    for (int i = 0; i < GetSelectedCount(); ++i) {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(GetSelected(i), rec); c; c = NextControlInWalk(rec)) {
            pasted.insert(c);
            if (dynamic_cast<TFlexConnector*>(c))
                lines.push_back(c);
        }
        EndControlWalk(rec);
    }
    // (A handler told of a released end may free objects.)
    TWatchedControls watched(lines);
    for (size_t i = 0; i < watched.Size(); ++i) {
        for (int end = 0; end < 2 && watched.Alive(i); ++end) {
            auto* line = static_cast<TFlexConnector*>(watched[i]);
            TLinkPointProp* link = end == 0 ? line->LinkAProp : line->LinkBProp;
            TFlexControl* target = link ? link->LinkedControl() : nullptr;
            if (!target || pasted.count(target))
                continue;
            const TRect doc = target->GetDocRect();
            bool onPoint = false;
            for (int k = 0; k < target->GetLinkPointCount() && !onPoint; ++k) {
                const TPoint p = target->GetLinkPoint(k);
                onPoint = TPoint{doc.Left + p.X, doc.Top + p.Y} == link->LinkPoint();
            }
            if (!onPoint)
                link->SetLinkedControl(nullptr);
        }
    }
}

TRegion TVxFlexPanel::GetMarkersRegion()
{
    if (GetSelectedCount() == 1) {
        TFlexControl* c = GetSelected(0);
        if (dynamic_cast<TVxControlAbstract*>(c) || c->IsConnector() || dynamic_cast<TVxPointKZAbstract*>(c))
            return {};
    }
    return TVxFlexPanelLine::GetMarkersRegion();
}

// ---------------------------------------------------------------------------
// Mouse

std::unique_ptr<TFlexToolState> TVxFlexPanel::CreateToolState(int mode)
{
    if (mode == ftmSelect)
        return std::make_unique<TVxSelectTool>(*this);
    return TVxFlexPanelLine::CreateToolState(mode);
}

TFlexControl* TVxFlexPanel::MovableLabelAt(int32_t x, int32_t y)
{
    // A label is hit anywhere in its box (its text has no fill of its own),
    // the topmost first.
    if (!ActiveScheme())
        return nullptr;
    const std::vector<TFlexControl*> children(ActiveScheme()->Children());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* label = dynamic_cast<TVxLinkTextAbstract*>(*it);
        if (!label || !label->GetVisible() || (label->Layer() && !label->Layer()->GetVisible()))
            continue;
        if (label->GetPaintRect().Contains({x, y}))
            return label->IsMovable() ? label : nullptr;
    }
    return nullptr;
}

void TVxFlexPanel::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    TVxFlexPanelLine::MouseMove(shift, x, y);
    UpdateTerminalMark();
}

void TVxFlexPanel::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y)
{
    const bool lineTool = ConnectorToolActive();
    TVxFlexPanelLine::MouseUp(button, shift, x, y);
    // A label is selected only while it is dragged.
    if (!InGesture() && GetSelectedCount() == 1)
        if (auto* label = dynamic_cast<TVxLinkTextBase*>(GetSelected(0))) {
            label->SetSelectableNow(false);
            UnselectAll();
        }
    if (button == mbRight && !lineTool && OnPopUp)
        OnPopUp(this, x, y);
}

TRect TVxFlexPanel::TerminalMarkRect(TPoint doc) const
{
    const TPoint s = DocToClient(doc);
    const int32_t r = TerminalMarkRadius + 2;
    return {s.X - r, s.Y - r, s.X + r + 1, s.Y + r + 1};
}

void TVxFlexPanel::UpdateTerminalMark()
{
    TPoint mark{-1, -1};
    if (ConnectorToolActive() && ActiveScheme()) {
        const TPoint mouse = MousePoint();
        const int32_t reach = TerminalMarkRadius;
        const std::vector<TFlexControl*> children(ActiveScheme()->Children());
        for (auto it = children.rbegin(); it != children.rend() && mark.X < 0; ++it) {
            TFlexControl* c = *it;
            if (!dynamic_cast<TVxControlAbstract*>(c) || !c->GetVisible() || c == EditPointControl())
                continue;
            const TRect doc = c->GetDocRect();
            for (int i = 0; i < c->GetLinkPointCount(); ++i) {
                const TPoint local = c->GetLinkPoint(i);
                const TPoint p{local.X + doc.Left, local.Y + doc.Top};
                const TPoint s = DocToClient(p);
                if (std::abs(s.X - mouse.X) <= reach && std::abs(s.Y - mouse.Y) <= reach) {
                    mark = p;
                    break;
                }
            }
        }
    }
    if (mark == FMarkedTerminal)
        return;
    // The old mark is erased, the new one drawn.
    if (Host() && HasWindow()) {
        if (FMarkedTerminal.X >= 0)
            Host()->InvalidateRect(TerminalMarkRect(FMarkedTerminal));
        if (mark.X >= 0)
            Host()->InvalidateRect(TerminalMarkRect(mark));
    }
    FMarkedTerminal = mark;
}

void TVxFlexPanel::PaintScheme(TCanvas& canvas, TFlexControl* control, const TPaintContext& context)
{
    TVxFlexPanelLine::PaintScheme(canvas, control, context);
    if (!context.ForWindow() || FMarkedTerminal.X < 0)
        return;
    const int level = canvas.SaveState();
    TScopeGuard back([&] { canvas.RestoreState(level); });
    TPen pen;
    pen.Color = 0x0000FF; // red
    pen.Width = 2;
    canvas.SetPen(pen);
    canvas.SetBrush({clWhite, bsClear, {}});
    const TPoint s = DocToClient(FMarkedTerminal);
    const int32_t r = TerminalMarkRadius;
    canvas.Ellipse(s.X - r, s.Y - r, s.X + r + 1, s.Y + r + 1);
}

void TVxFlexPanel::DoNotify(TFlexControl* control, TFlexNotify notify)
{
    if (!control || notify != fnSelect) {
        TVxFlexPanelLine::DoNotify(control, notify);
        return;
    }
    TLiveGuard alive(control->LiveTracker());
    TVxFlexPanelLine::DoNotify(control, notify);
    // The selection shows itself, except while a command carries labels and
    // points along (it puts the highlight right itself).
    if (!alive || control->HasState(fsDestroying) || IsDestroying() || StateBlue.Contains(sbCopy) ||
        StateBlue.Contains(sbDelete))
        return;
    if (auto* c = dynamic_cast<IFlexControl*>(control))
        c->SetHighlight(IsSelected(control));
}

} // namespace varnex
