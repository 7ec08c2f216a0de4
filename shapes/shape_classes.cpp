#include "shapes/shape_classes.h"

namespace varnex {

void RegisterShapeClasses()
{
    // One line per shape class, in the order the classes are built.
}

} // namespace varnex
