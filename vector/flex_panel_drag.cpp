// The panel's side of dragging object groups: copies of the selection made
// into a drag group, the group shown in the panel it is over, a drop that
// makes its objects part of the document, and the drag of the selection out
// of the window, which puts the objects back when nobody took them.

#include "platform/scope_guard.h"
#include "platform/win_math.h"
#include "vector/flex_containers.h"
#include "vector/flex_drag_object.h"
#include "vector/flex_filer.h"
#include "vector/flex_group.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <algorithm>

namespace varnex {

std::unique_ptr<TFlexDragObject> TFlexPanel::LoadControls(
    TFlexControl* control, const QString& groupName, bool wholeSelection)
{
    if (wholeSelection ? FSelected.empty() : !control)
        return nullptr;
    TMemoryStream stream;
    {
        std::unique_ptr<TFlexFiler> filer = CreateFiler(stream, ppSave, false);
        if (wholeSelection) {
            SaveToFiler(*filer, true);
        } else {
            filer->WriteLine(QStringLiteral("clipboard"));
            control->SaveToFiler(*filer, 2);
            filer->WriteLine(QStringLiteral("end"));
        }
    }
    const TRect selection = FSelectionRect;
    auto drag = std::make_unique<TFlexDragObject>();
    FHistory->DisableRecording();
    TScopeGuard enable([this] { FHistory->EnableRecording(); });
    TFlexControlPtr<> group(::varnex::CreateControl(ControlClassOf<TFlexGroup>(), this, nullptr, nullptr));
    if (!group)
        return nullptr; // a handler freed it while it was made
    group->SetID(0);
    group->IDProp->SetStyle(group->IDProp->Style() | psReadOnly);
    group->SetName(groupName.isEmpty() && control ? control->GetName() : groupName);
    if (wholeSelection)
        group->SetDocRect(selection);
    else
        group->SetDocRect(control->GetDocRect());
    {
        group->BeginGroupUpdate();
        TScopeGuard endGroup([&] { group->EndGroupUpdate(); });
        BeginLoading();
        TScopeGuard endLoading([this] { EndLoading(); });
        TMemoryStream input;
        input.LoadFromBytes(stream.ToByteArray());
        TFlexFiler filer(input);
        QString line;
        filer.ReadLine(line);
        while (true) {
            const bool got = filer.ReadLine(line);
            if (!got && line.isEmpty())
                break;
            const QString trimmed = line.trimmed();
            if (IsKeywordLine(trimmed, fkEnd))
                break;
            if (IsKeywordLine(trimmed, fkObject))
                CreateControlFromHeader(filer, group.get(), false, trimmed);
            if (!got)
                break;
        }
        // The copies lie in the group where they lay in the document.
        const TPoint origin = group->GetDocRect().TopLeft();
        for (TFlexControl* child : std::vector<TFlexControl*>(group->Children())) {
            child->BeginUpdate();
            TScopeGuard end([child] { child->EndUpdate(); });
            child->SetLeft(child->GetLeft() - origin.X);
            child->SetTop(child->GetTop() - origin.Y);
        }
    }
    drag->DragGroup = group.release();
    drag->DragHolder = this;
    drag->DragOffset = {0, 0};
    return drag;
}

std::unique_ptr<TFlexDragObject> TFlexPanel::CreateDragObject(
    TFlexControl* control, const QString& groupName, int32_t scale, TPoint origin, TPoint mousePos, bool wholeSelection)
{
    std::unique_ptr<TFlexDragObject> drag = LoadControls(control, groupName, wholeSelection);
    if (!drag)
        return nullptr;
    scale = std::max(scale, 1);
    drag->DragOffset = {MulDiv(mousePos.X + origin.X, 100000, scale) - drag->DragGroup->GetLeft(),
        MulDiv(mousePos.Y + origin.Y, 100000, scale) - drag->DragGroup->GetTop()};
    return drag;
}

void TFlexPanel::DragOver(TFlexDragObject* source, int32_t x, int32_t y, TDragState state, bool& accept)
{
    accept = source != nullptr && source->DragGroup != nullptr;
    if (!accept) {
        if (FCurrentDragObject) {
            FCurrentDragObject->DetachGroup();
            FCurrentDragObject = nullptr;
        }
        return;
    }
    switch (state) {
    case dsDragLeave:
        if (FCurrentDragObject == source) {
            source->DetachGroup();
            FCurrentDragObject = nullptr;
        }
        return;
    case dsDragEnter:
    case dsDragMove:
        if (FCurrentDragObject && FCurrentDragObject != source)
            FCurrentDragObject->DetachGroup();
        FCurrentDragObject = source;
        accept = source->DropOnPanel(this, x, y);
        break;
    }
    if (FCurrentDragObject && FCurrentDragObject->DragGroup && FCurrentDragObject->DragGroup->Owner() == this) {
        BeginSelectionUpdate();
        TScopeGuard end([this] { EndSelectionUpdate(); });
        UnselectAll();
        Select(FCurrentDragObject->DragGroup);
    }
}

void TFlexPanel::DragDrop(TFlexDragObject* source, int32_t x, int32_t y)
{
    if (!source || !source->DragGroup)
        return;
    if (FCurrentDragObject && FCurrentDragObject != source)
        FCurrentDragObject->DetachGroup();
    FCurrentDragObject = source;
    TScopeGuard forget([this] { FCurrentDragObject = nullptr; });
    if (!source->DropOnPanel(this, x, y))
        return;
    TFlexControl* group = source->DragGroup;
    TFlexControl* parent = group->Parent();
    {
        FHistory->DisableRecording();
        TScopeGuard enable([this] { FHistory->EnableRecording(); });
        AssignMissingIds({group}, false);
        BeginSelectionUpdate();
        TScopeGuard endSelection([this] { EndSelectionUpdate(); });
        UnselectAll();
        Select(group);
        // The group gives its place to its objects and goes.
        source->DragGroup = nullptr;
        Ungroup();
        if (parent &&
            std::find(parent->Children().begin(), parent->Children().end(), group) != parent->Children().end())
            source->DragGroup = group; // not dissolved: the drag keeps it
    }
    if (!source->DragGroup)
        FHistory->RecordSelectionCreate(GetSelected(0));
}

void TFlexPanel::DoStartDrag(std::unique_ptr<TFlexDragObject>& drag)
{
    if (OnStartDrag) {
        OnStartDrag(this, drag);
        return;
    }
    drag = CreateDragObject(nullptr, QStringLiteral("DragGroup"), FScale, FScrollOrigin, FMouseDownPoint, true);
}

void TFlexPanel::StartAutoDrag()
{
    // The move so far is taken back: the objects travel from where they lay.
    const TPoint mouse = FMousePoint;
    CancelGesture();
    FMousePoint = mouse;
    if (FSelected.empty() || !FHost || FAutoDrag)
        return;
    const bool wasModified = Modified;
    std::unique_ptr<TFlexDragObject> drag;
    DoStartDrag(drag);
    if (!drag || !drag->DragGroup)
        return;
    DeleteSelected();
    const int index = FHistory->ActionIndex();
    THistoryAction* deleteStep = index >= 0 ? FHistory->GetAction(index) : nullptr;
    FAutoDrag = std::move(drag);
    {
        TScopeGuard done([this] {
            // A group nobody took is freed with the drag.
            FAutoDrag.reset();
        });
        FHost->StartDrag();
        if (FAutoDrag && !FAutoDrag->DragGroup)
            return; // dropped on a panel: the objects live there now
    }
    // Dropped nowhere: the objects come back where they were.
    const int now = FHistory->ActionIndex();
    if (deleteStep && now >= 0 && FHistory->GetAction(now) == deleteStep && !FHistory->OpenGroup()) {
        FHistory->Undo();
        FHistory->DeleteActions(now, -1);
        Modified = wasModified;
    }
}

} // namespace varnex
