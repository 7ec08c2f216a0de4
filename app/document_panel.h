#pragma once

// What the program's windows need of a document's panel and of the scheme
// objects on it, in one place: the panel class every document window holds,
// the document units, and the questions about a selected object.

#include "vector/flex_control.h"
#include "vector/flex_panel.h"

#include <QString>
#include <memory>

namespace varnex {

// The panel of a new document window.
std::unique_ptr<TFlexPanel> CreateDocumentPanel();

// Document units of a length in millimetres (4000 a millimetre).
int32_t MmToDocUnits(int32_t mm);

// The class's caption in the element palette (its class name when it has none).
QString PaletteCaption(TFlexControlClass cls);

// Questions the main window asks about a selected object.
bool IsSchemeElement(TFlexControl* control);
bool IsSchemeConnector(TFlexControl* control);
// A switching device: its switched state is 0 (off) or 1 (on); -1 for any
// other object.
int SwitchState(TFlexControl* control);
bool SetSwitchState(TFlexControl* control, int state);

// A scheme object is told that its document has been loaded.
void DocumentLoaded(TFlexControl* control);

} // namespace varnex
