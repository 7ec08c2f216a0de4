#pragma once

namespace varnex::test {

// Registers the classes of the libraries a test executable links, as the
// program does at start-up. Each test folder defines it (library_classes.cpp).
void RegisterLibraryClasses();

} // namespace varnex::test
