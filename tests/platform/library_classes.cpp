#include "library_classes.h"

#include "platform/graphic_classes.h"

namespace varnex::test {

void RegisterLibraryClasses() { RegisterGraphicClasses(); }

} // namespace varnex::test
