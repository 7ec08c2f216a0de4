#pragma once

// A link to a scheme object shown as the object's class caption and its name
// ("Источник / G1"), or "- x -" when nothing is linked.

#include "vector/link_props.h"

namespace varnex {

class TVxLinkProp : public TLinkProp {
    VARNEX_CLASS(TVxLinkProp, TLinkProp)
public:
    TVxLinkProp() = default;
    QString GetDisplayValue() override;
    // The stored value stays the reference the link is read back from.
    TVariant GetPropValue(const QString& name) override;
};

} // namespace varnex
