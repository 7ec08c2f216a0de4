#include "library_classes.h"

#include "platform/graphic_classes.h"
#include "shapes/shape_classes.h"
#include "vector/vector_classes.h"

namespace varnex::test {

void RegisterLibraryClasses()
{
    RegisterGraphicClasses();
    RegisterVectorClasses();
    RegisterShapeClasses();
}

} // namespace varnex::test
