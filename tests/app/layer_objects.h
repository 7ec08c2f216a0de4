#pragma once

// The objects of class T in a document's schemes, on one layer or on any.

#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <vector>

namespace varnex::test {

// The children of the schemes of class T on layer (on any layer when none),
// in document order.
template <typename T>
std::vector<T*> OnLayer(TFlexPanel& panel, TFlexLayer* layer)
{
    std::vector<T*> result;
    for (TFlexControl* scheme : panel.Schemes()->Children())
        for (TFlexControl* control : scheme->Children())
            if (auto* c = dynamic_cast<T*>(control); c && (!layer || control->Layer() == layer))
                result.push_back(c);
    return result;
}

} // namespace varnex::test
