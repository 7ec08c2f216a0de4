#include "vector/vector_classes.h"

#include "vector/custom_prop.h"
#include "vector/history.h"

namespace varnex {

void RegisterVectorClasses()
{
    RegisterHistoryActionClass<THistoryGroup>();
    RegisterHistoryActionClass<TPropHistoryAction>();
    RegisterHistoryActionClass<TPropHistoryGroup>();
}

} // namespace varnex
