#pragma once

// What the program's windows need of a document's panel and of the scheme
// objects on it, in one place: the panel class every document window holds,
// the document units, the commands on the selection and the questions about
// a selected object.

#include "vector/flex_control.h"
#include "vector/flex_panel.h"

#include <QString>
#include <functional>
#include <memory>

namespace varnex {

// The panel of a new document window: the scheme panel.
std::unique_ptr<TFlexPanel> CreateDocumentPanel();

// Document units of a length in millimetres.
int32_t MmToDocUnits(int32_t mm);

// The class's caption in the element palette (its class name when it has none).
QString PaletteCaption(TFlexControlClass cls);

// The commands on the selection; on the scheme panel they carry the selected
// objects' value labels and short-circuit points along.
void CopyDocumentSelection(TFlexPanel* panel);
void CutDocumentSelection(TFlexPanel* panel);
void PasteDocumentSelection(TFlexPanel* panel);
void DeleteDocumentSelection(TFlexPanel* panel);
void DuplicateDocumentSelection(TFlexPanel* panel, int32_t dx, int32_t dy);

// The panel's pop-up request (a right-button release, client pixels).
void SetPopupHandler(TFlexPanel* panel, std::function<void(int32_t x, int32_t y)> handler);

// Element pens get controlMicrons, line pens lineMicrons (micrometres); each
// walk stops at the first object that has its width already.
void ApplyPenWidths(TFlexPanel* panel, int32_t controlMicrons, int32_t lineMicrons);

// Questions the main window asks about a selected object.
bool IsSchemeElement(TFlexControl* control);
bool IsSchemeConnector(TFlexControl* control);
// An element that may be repeated by the assembly command.
bool AllowsAssembly(TFlexControl* control);
// Adds a short-circuit point to the element; false when it has one on every
// terminal already (or is no element).
bool AddShortCircuitPoint(TFlexControl* control);
// A switching device: its switched state is 0 (off) or 1 (on); -1 for any
// other object.
int SwitchState(TFlexControl* control);
bool SetSwitchState(TFlexControl* control, int state);

// New elements and lines of the panel get their default labels (a
// designation, a cable's type and length): switched on by a document window
// once its document is made or loaded.
void SetCreateDefaultLabels(TFlexPanel* panel, bool value);

// A scheme object is told that its document has been loaded.
void DocumentLoaded(TFlexControl* control);

} // namespace varnex
