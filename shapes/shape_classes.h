#pragma once

namespace varnex {

// Registers the shape classes under their stored names. Called at start-up
// after RegisterVectorClasses(); calling it again is harmless.
void RegisterShapeClasses();

} // namespace varnex
