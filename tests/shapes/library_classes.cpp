#include "library_classes.h"

#include "vector/vector_classes.h"

namespace varnex::test {

// The shapes library has no classes of its own to register yet.
void RegisterLibraryClasses() { RegisterVectorClasses(); }

} // namespace varnex::test
