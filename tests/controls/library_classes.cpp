#include "library_classes.h"

namespace varnex::test {

// The controls register no classes of their own yet.
void RegisterLibraryClasses() {}

} // namespace varnex::test
