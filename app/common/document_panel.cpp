/*
 * Connects the generic panel and its controls to the scheme classes. Each command on the selection
 * tries a dynamic_cast to TVxFlexPanel and calls the scheme panel's method, or else the generic
 * panel's. The questions about a selected object cast it to an element, connector or commutator
 * class, and answer false or -1 when the cast fails. Pen widths are converted from micrometres
 * once, then set by walking the direct children of every scheme of the panel.
 */
#include "app/common/document_panel.h"

#include "platform/user_messages.h"
#include "scheme/vx_commutator.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_units.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/refused_value.h"

#include <QScopeGuard>

namespace varnex {

namespace {

// Gives null for a panel of any other class, and for a null panel.
TVxFlexPanel* SchemePanel(TFlexPanel* panel) { return dynamic_cast<TVxFlexPanel*>(panel); }

// The objects of the document's schemes, in order; stops when f says so.
void ForEachTopControl(TFlexPanel* panel, const std::function<bool(TFlexControl*)>& f)
{
    TFlexControl* schemes = panel->Schemes();
    // Only the direct children of each scheme are visited. Objects nested inside them are not.
    for (int s = 0; s < schemes->GetChildCount(); ++s) {
        TFlexControl* scheme = schemes->GetChild(s);
        for (int i = 0; i < scheme->GetChildCount(); ++i)
            if (!f(scheme->GetChild(i)))
                return;
    }
}

} // namespace

std::unique_ptr<TFlexPanel> CreateDocumentPanel() { return std::make_unique<TVxFlexPanel>(); }

int32_t MmToDocUnits(int32_t mm) { return MmToFlex(mm); }

QString PaletteCaption(TFlexControlClass cls)
{
    if (!cls)
        return {};
    QString caption;
    // The palette caption is used only when the class supplies the function, the call succeeds and
    // the caption it gives is not empty. In every other case the class name is used.
    if (cls->GetPaletteCaption && cls->GetPaletteCaption(1, caption) && !caption.isEmpty())
        return caption;
    return QString::fromLatin1(cls->ClassName());
}

void CopyDocumentSelection(TFlexPanel* panel)
{
    if (TVxFlexPanel* scheme = SchemePanel(panel))
        scheme->CopySelection();
    else
        panel->CopyToClipboard();
}

void CutDocumentSelection(TFlexPanel* panel)
{
    if (TVxFlexPanel* scheme = SchemePanel(panel))
        scheme->CutSelection();
    else if (panel->CopyToClipboard())
        panel->DeleteSelected();
}

void PasteDocumentSelection(TFlexPanel* panel)
{
    // A value of the pasted objects that its property refuses ends the paste,
    // which takes back what it made; the user reads which value and why.
    try {
        if (TVxFlexPanel* scheme = SchemePanel(panel))
            scheme->PasteSelection();
        else
            panel->PasteFromClipboard();
    } catch (const ERefusedValue& e) {
        // The message is built from the property that refused the value and the value itself.
        ShowUserMessage(ValueErrorMessage(e.Property(), e.Value(), e));
    }
}

void DeleteDocumentSelection(TFlexPanel* panel)
{
    if (TVxFlexPanel* scheme = SchemePanel(panel))
        scheme->DeleteSelection();
    else
        panel->DeleteSelected();
}

void DuplicateDocumentSelection(TFlexPanel* panel, int32_t dx, int32_t dy)
{
    if (TVxFlexPanel* scheme = SchemePanel(panel))
        scheme->DuplicateSelection(dx, dy);
    else
        panel->Duplicate(dx, dy);
}

void SetPopupHandler(TFlexPanel* panel, std::function<void(int32_t x, int32_t y)> handler)
{
    // On a panel of any other class no handler is installed, and the one passed in is dropped.
    if (TVxFlexPanel* scheme = SchemePanel(panel))
        scheme->OnPopUp = [handler = std::move(handler)](TFlexPanel*, int32_t x, int32_t y) {
            // An empty handler turns the pop-up request into nothing.
            if (handler)
                handler(x, y);
        };
}

void ApplyPenWidths(TFlexPanel* panel, int32_t controlMicrons, int32_t lineMicrons)
{
    // Both widths are converted before either walk, so each comparison below is in document units.
    const int32_t controlWidth = MicronToFlex(controlMicrons);
    const int32_t lineWidth = MicronToFlex(lineMicrons);
    ForEachTopControl(panel, [&](TFlexControl* control) {
        auto* element = dynamic_cast<TVxControlBase*>(control);
        // Objects that are not elements are passed over, and the walk goes on.
        if (!element)
            return true;
        if (element->GetPenWidth() == controlWidth)
            return false;
        element->SetPenWidth(controlWidth);
        return true;
    });
    // The line walk runs even when the element walk stopped early; the two stops are independent.
    ForEachTopControl(panel, [&](TFlexControl* control) {
        auto* line = dynamic_cast<TVxConnectorBase*>(control);
        if (!line)
            return true;
        if (line->GetPenWidth() == lineWidth)
            return false;
        line->SetPenWidth(lineWidth);
        return true;
    });
}

bool IsSchemeElement(TFlexControl* control) { return dynamic_cast<TVxElementBase*>(control) != nullptr; }

bool AllowsAssembly(TFlexControl* control)
{
    auto* element = dynamic_cast<TVxElementBase*>(control);
    return element && element->CanSborka();
}

bool AddShortCircuitPoint(TFlexControl* control)
{
    auto* element = dynamic_cast<TVxElementBase*>(control);
    // A null result from AddPointKZ means no point was added.
    return element && element->AddPointKZ() != nullptr;
}

// The null check comes before the virtual call, so a null control answers false here, as it does
// in IsSchemeElement.
bool IsSchemeConnector(TFlexControl* control) { return control && control->IsConnector(); }

int SwitchState(TFlexControl* control)
{
    auto* device = dynamic_cast<IVxCommutator*>(control);
    return device ? (device->GetSwitchedOn() ? 1 : 0) : -1;
}

bool SetSwitchState(TFlexControl* control, int state)
{
    auto* device = dynamic_cast<IVxCommutator*>(control);
    if (!device)
        return false;
    // One step of the history, whatever the device changes with its state.
    TFlexPanelHistory* history = control->Owner() ? control->Owner()->History() : nullptr;
    const THistoryActionClass group = ActionClassOf<TPanelPropsHistoryGroup>();
    // opened records whether a group really began, so only a group that began is ended.
    const bool opened = history && history->BeginPanelGroup(group) != nullptr;
    // The scope guard ends the group even when SetSwitchState throws.
    const auto end = qScopeGuard([&] {
        if (opened)
            history->EndPanelGroup(group);
    });
    // Only 1 switches the device on. Any other value, 0 or 2 alike, switches it off.
    device->SetSwitchState(state == 1);
    return true;
}

void SetCreateDefaultLabels(TFlexPanel* panel, bool value)
{
    if (TVxFlexPanel* scheme = SchemePanel(panel))
        scheme->CreateDefaultLabels = value;
}

// Does nothing with the control.
void DocumentLoaded(TFlexControl*) {}

} // namespace varnex
