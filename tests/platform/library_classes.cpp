#include "library_classes.h"

namespace varnex::test {

// platform/ registers no classes of its own; its tests register what they use.
void RegisterLibraryClasses() {}

} // namespace varnex::test
