#pragma once

namespace varnex {

// Registers the classes of this library in the class registry (history actions
// by their stored names). Called at start-up; calling it again is harmless.
void RegisterVectorClasses();

} // namespace varnex
