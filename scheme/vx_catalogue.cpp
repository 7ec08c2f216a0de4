/*
 * Loads a control's catalogue row through the reference-data module, only when every input exists
 * and the default key is positive.
 */
#include "scheme/vx_catalogue.h"

#include "scheme/reference_data.h"

namespace varnex {

void LoadDefaultCatalogueRow(TFlexControl* control, const QString& table, const QString& caption)
{
    if (!fmDB || !control || table.isEmpty() || caption.isEmpty())
        return;
    const int key = fmDB->DefaultKey(caption);
    if (key > 0)
        fmDB->LoadElementParams(control, table, caption, key);
}

} // namespace varnex
