#include "library_classes.h"

#include "platform/graphic_classes.h"

namespace varnex::testing {

void RegisterLibraryClasses() { RegisterGraphicClasses(); }

} // namespace varnex::testing
