#include "library_classes.h"

#include "app/program_classes.h"

namespace varnex::test {

void RegisterLibraryClasses() { RegisterProgramClasses(); }

} // namespace varnex::test
