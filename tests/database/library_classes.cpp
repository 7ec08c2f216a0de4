#include "library_classes.h"

namespace varnex::test {

// The database library registers no classes.
void RegisterLibraryClasses() {}

} // namespace varnex::test
