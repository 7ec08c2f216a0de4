/*
 * Registers the vector library's classes for the tests.
 */
#include "library_classes.h"

#include "vector/vector_classes.h"

namespace varnex::test {

void RegisterLibraryClasses() { RegisterVectorClasses(); }

} // namespace varnex::test
