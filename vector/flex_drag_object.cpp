#include "vector/flex_drag_object.h"

#include "platform/scope_guard.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"

#include <vector>

namespace varnex {

namespace {

// Recording off in a panel's history for the guard's life.
class TRecordingOff {
public:
    explicit TRecordingOff(TFlexControlOwner* panel) : FHistory(panel ? panel->History() : nullptr)
    {
        if (FHistory)
            FHistory->DisableRecording();
    }
    ~TRecordingOff()
    {
        if (FHistory)
            FHistory->EnableRecording();
    }
    TRecordingOff(const TRecordingOff&) = delete;
    TRecordingOff& operator=(const TRecordingOff&) = delete;

private:
    THistory* FHistory;
};

void ClearIds(TFlexControl* control)
{
    // An ID property made read-only (the drag group's) still gives up its ID here.
    const uint8_t style = control->IDProp->Style();
    control->IDProp->SetStyle(style & ~psReadOnly);
    TScopeGuard restyle([&] { control->IDProp->SetStyle(style); });
    control->SetID(0);
    for (int i = 0; i < control->GetChildCount(); ++i)
        ClearIds(control->GetChild(i));
}

} // namespace

TFlexDragObject::~TFlexDragObject()
{
    if (!DragGroup)
        return;
    // A drag that ended without a drop: the group may still sit in the panel
    // it was last over; it leaves that document before it is freed.
    if (DragGroup->Parent())
        DetachGroup();
    TFlexControl* group = DragGroup;
    DragGroup = nullptr;
    if (group->Parent()) // no holder to take it
        group->SetParent(nullptr);
    TRecordingOff off(group->Owner());
    group->Free();
}

bool TFlexDragObject::CanDropOn(TFlexPanel* panel)
{
    if (!panel || !panel->ActiveScheme())
        return false;
    TFlexLayer* layer = panel->ActiveLayer();
    return layer && layer->GetVisible() && !layer->GetReadOnly();
}

bool TFlexDragObject::DropOnPanel(TFlexPanel* panel, int32_t x, int32_t y)
{
    if (!DragGroup || !CanDropOn(panel))
        return false;
    TRecordingOff offThere(DragGroup->Owner());
    TRecordingOff offHere(panel);
    if (DragGroup->Owner() != panel) {
        if (TFlexControlOwner* old = DragGroup->Owner())
            old->Unselect(DragGroup);
        DragGroup->SetOwner(panel);
    }
    panel->ActiveScheme()->AddChild(DragGroup);
    DragGroup->SetLayer(panel->ActiveLayer());
    const TPoint doc = panel->ClientToDoc({x, y});
    DragGroup->BeginUpdate();
    TScopeGuard end([&] { DragGroup->EndUpdate(); });
    DragGroup->SetLeft(doc.X - DragOffset.X);
    DragGroup->SetTop(doc.Y - DragOffset.Y);
    return true;
}

void TFlexDragObject::DetachGroup()
{
    if (!DragGroup)
        return;
    TRecordingOff offThere(DragGroup->Owner());
    TRecordingOff offHolder(DragHolder);
    if (TFlexControlOwner* owner = DragGroup->Owner())
        owner->Unselect(DragGroup);
    if (DragHolder && DragGroup->Owner() != DragHolder) {
        DragGroup->SetOwner(DragHolder);
    }
    if (DragGroup->Parent())
        DragGroup->SetParent(nullptr);
    DragGroup->SetLayer(nullptr);
    ClearIds(DragGroup);
    DragGroup->SetLeft(0);
    DragGroup->SetTop(0);
}

} // namespace varnex
