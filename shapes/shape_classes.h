#pragma once

namespace varnex {

// Registers the shape classes under their stored names, after the classes of
// the libraries this one uses (RegisterVectorClasses). Called at start-up;
// calling it again is harmless.
void RegisterShapeClasses();

} // namespace varnex
