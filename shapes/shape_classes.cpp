#include "shapes/shape_classes.h"

#include "shapes/flex_text.h"
#include "vector/flex_control.h"

namespace varnex {

void RegisterShapeClasses()
{
    // One line per shape class, in the order the classes are built.
    RegisterControlClass(ControlClassOf<TFlexText>());
}

} // namespace varnex
