#include "app/program_classes.h"

#include "app/base_item_form.h"
#include "shapes/shape_classes.h"

namespace varnex {

void RegisterProgramClasses()
{
    // Each library's registration registers the libraries it uses first.
    RegisterShapeClasses();
    // The edit form of the elements' type property.
    RegisterBaseItemForms();
}

} // namespace varnex
