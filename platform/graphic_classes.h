#pragma once

namespace varnex {

// Registers the graphic classes of this library (TBitmap, TJPEGImage, TIcon,
// TMetafile) in the class registry under their stored names, with their
// factories of the TGraphic family. Called at start-up; calling it again is
// harmless.
void RegisterGraphicClasses();

} // namespace varnex
