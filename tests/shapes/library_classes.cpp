#include "library_classes.h"

#include "platform/graphic_classes.h"
#include "vector/vector_classes.h"

namespace varnex::testing {

// The shapes library has no classes of its own to register yet.
void RegisterLibraryClasses()
{
    RegisterGraphicClasses();
    RegisterVectorClasses();
}

} // namespace varnex::testing
