#include "library_classes.h"

#include "platform/graphic_classes.h"
#include "vector/vector_classes.h"

namespace varnex::testing {

void RegisterLibraryClasses()
{
    RegisterGraphicClasses();
    RegisterVectorClasses();
}

} // namespace varnex::testing
