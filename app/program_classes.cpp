#include "app/program_classes.h"

#include "shapes/shape_classes.h"

namespace varnex {

void RegisterProgramClasses()
{
    // Each library's registration registers the libraries it uses first.
    RegisterShapeClasses();
}

} // namespace varnex
