#include "app/program_classes.h"

#include "platform/graphic_classes.h"
#include "shapes/shape_classes.h"
#include "vector/vector_classes.h"

namespace varnex {

void RegisterProgramClasses()
{
    RegisterGraphicClasses();
    RegisterVectorClasses();
    RegisterShapeClasses();
}

} // namespace varnex
