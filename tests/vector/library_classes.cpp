#include "library_classes.h"

#include "vector/vector_classes.h"

namespace varnex::testing {

void RegisterLibraryClasses() { RegisterVectorClasses(); }

} // namespace varnex::testing
