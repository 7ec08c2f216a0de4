// The elements and lines of the scheme as the subjects of the database forms.
// Apart from the forms: the scheme's text shapes and the grid controls both
// name their alignments taLeftJustify, taCenter and taRightJustify.

#include "app/dbforms/base_item_form.h"

#include "scheme/vx_element_base.h"
#include "vector/custom_prop.h"

namespace varnex {

bool ElementBaseItemSubject(TCustomProp& TypeProp, TBaseItemSubject& Subject)
{
    TPropList* props = TypeProp.Owner();
    auto* control = props ? dynamic_cast<TFlexControl*>(props->Owner()) : nullptr;
    auto* element = dynamic_cast<IVxSchemeElement*>(control);
    if (!element)
        return false;
    Subject.Props = props;
    Subject.TableName = element->GetTableName();
    Subject.ClassCaption = element->GetCaption();
    Subject.GroupCaption = element->GetGroupCaption();
    Subject.Name = control->GetName();
    return true;
}

} // namespace varnex
