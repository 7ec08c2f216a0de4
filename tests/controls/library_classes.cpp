#include "library_classes.h"

namespace varnex::testing {

// The controls register no classes of their own yet.
void RegisterLibraryClasses() {}

} // namespace varnex::testing
