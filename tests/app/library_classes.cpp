#include "library_classes.h"

#include "app/program_classes.h"

namespace varnex::testing {

void RegisterLibraryClasses() { RegisterProgramClasses(); }

} // namespace varnex::testing
