/*
 * Registers the test library's classes, which are exactly the shape classes.
 */
#include "library_classes.h"

#include "shapes/shape_classes.h"

namespace varnex::test {

void RegisterLibraryClasses() { RegisterShapeClasses(); }

} // namespace varnex::test
