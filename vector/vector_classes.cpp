/*
 * Registers the graphic classes, then three history action types, then the document classes, so
 * each group follows what it builds on.
 */
#include "vector/vector_classes.h"

#include "platform/graphic_classes.h"
#include "vector/custom_prop.h"
#include "vector/flex_containers.h"
#include "vector/history.h"

namespace varnex {

void RegisterVectorClasses()
{
    RegisterGraphicClasses();
    RegisterHistoryActionClass<THistoryGroup>();
    RegisterHistoryActionClass<TPropHistoryAction>();
    RegisterHistoryActionClass<TPropHistoryGroup>();
    RegisterFlexDocumentClasses();
}

} // namespace varnex
