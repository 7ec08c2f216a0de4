#pragma once

namespace varnex::testing {

// Registers the classes of the libraries a test executable links, as the
// program does at start-up. Each test folder defines it (library_classes.cpp).
void RegisterLibraryClasses();

} // namespace varnex::testing
