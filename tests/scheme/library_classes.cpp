/*
 * Registers the scheme element classes for the tests by forwarding.
 */
#include "library_classes.h"

#include "scheme/vx_element_classes.h"

namespace varnex::test {

void RegisterLibraryClasses() { RegisterSchemeElementClasses(); }

} // namespace varnex::test
