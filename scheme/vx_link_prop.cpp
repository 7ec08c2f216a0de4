/*
 * Formats a scheme link for display, while the link's plain value keeps the base link's text.
 */
#include "scheme/vx_link_prop.h"

#include "vector/flex_control.h"

namespace varnex {

QString TVxLinkProp::GetDisplayValue()
{
    TFlexControl* control = LinkedControl();
    if (!control)
        return QStringLiteral("- x -");
    QString caption;
    control->ControlClass()->GetPaletteCaption(1, caption);
    return caption + QStringLiteral(" / ") + control->GetName();
}

TVariant TVxLinkProp::GetPropValue(const QString& name)
{
    if (!name.isEmpty())
        return TLinkProp::GetPropValue(name);
    // The qualified call skips the caption-and-name override above.
    return TVariant(TLinkProp::GetDisplayValue());
}

} // namespace varnex
