#include "library_classes.h"

#include "platform/graphic_classes.h"

namespace varnex::testing {

// The controls register no classes of their own yet.
void RegisterLibraryClasses() { RegisterGraphicClasses(); }

} // namespace varnex::testing
