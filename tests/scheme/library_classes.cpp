#include "library_classes.h"

#include "shapes/shape_classes.h"

namespace varnex::test {

// scheme/ registers no classes of its own yet.
void RegisterLibraryClasses() { RegisterShapeClasses(); }

} // namespace varnex::test
