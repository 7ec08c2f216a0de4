/*
 * Registers the program's classes for the tests by calling RegisterProgramClasses.
 */
#include "library_classes.h"

#include "app/shell/program_classes.h"

namespace varnex::test {

void RegisterLibraryClasses() { RegisterProgramClasses(); }

} // namespace varnex::test
