#include "app/shell/program_classes.h"

#include "app/dbforms/base_item_form.h"
#include "app/forms/property_forms.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_label_text.h"

namespace varnex {

void RegisterProgramClasses()
{
    // Each library's registration registers the libraries it uses first.
    RegisterSchemeElementClasses();
    RegisterLabelAndPointClasses();
    // The edit form of the elements' type property.
    RegisterBaseItemForms();
    // The edit forms of the labels, text and picture properties.
    RegisterPropertyForms();
}

} // namespace varnex
