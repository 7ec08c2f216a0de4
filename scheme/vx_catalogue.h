#pragma once

// Catalogue values of a new element: the row of its class's default key.

#include <QString>

namespace varnex {

class TFlexControl;

// Loads the catalogue row of the class caption's default key from the table
// into the control's properties; nothing without the reference-data module, a
// table, a caption or a default key.
void LoadDefaultCatalogueRow(TFlexControl* control, const QString& table, const QString& caption);

} // namespace varnex
