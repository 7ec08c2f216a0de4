#pragma once

namespace varnex {

// Registers the classes of every library of the program in the class registry;
// main() calls it first. Calling it again is harmless.
void RegisterProgramClasses();

} // namespace varnex
