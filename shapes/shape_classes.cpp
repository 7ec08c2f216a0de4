#include "shapes/shape_classes.h"

#include "shapes/flex_library.h"

namespace varnex {

void RegisterShapeClasses()
{
    // One line per shape class, in the order the classes are built.
    RegisterLibraryClasses();
}

} // namespace varnex
