#include "app/program_classes.h"

#include "vector/vector_classes.h"

namespace varnex {

void RegisterProgramClasses() { RegisterVectorClasses(); }

} // namespace varnex
