#include "library_classes.h"

namespace varnex::testing {

// platform/ registers no classes of its own; its tests register what they use.
void RegisterLibraryClasses() {}

} // namespace varnex::testing
