#pragma once

namespace varnex {

// Registers the classes of this library in the class registry (history actions
// by their stored names), after those of the libraries it uses (the graphic
// classes of platform/). Called at start-up; calling it again is harmless.
void RegisterVectorClasses();

} // namespace varnex
