#include "app/document_panel.h"

namespace varnex {

std::unique_ptr<TFlexPanel> CreateDocumentPanel() { return std::make_unique<TFlexPanel>(); }

int32_t MmToDocUnits(int32_t mm) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t(mm) * 4000, INT32_MIN, INT32_MAX)); }

QString PaletteCaption(TFlexControlClass cls)
{
    if (!cls)
        return {};
    QString caption;
    if (cls->GetPaletteCaption && cls->GetPaletteCaption(1, caption) && !caption.isEmpty())
        return caption;
    return QString::fromLatin1(cls->ClassName());
}

// The scheme's element and switching classes come with the scheme library;
// until then a document holds shapes only.
bool IsSchemeElement(TFlexControl*) { return false; }

bool IsSchemeConnector(TFlexControl* control) { return control && control->IsConnector(); }

int SwitchState(TFlexControl*) { return -1; }

bool SetSwitchState(TFlexControl*, int) { return false; }

void DocumentLoaded(TFlexControl*) {}

} // namespace varnex
