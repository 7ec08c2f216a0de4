#pragma once

// The scheme's elements in the SVG export: each element's own painting
// played onto a canvas that writes SVG elements instead of pixels, so that
// the exported picture shows the same symbols as the window.

#include <QString>
#include <QStringList>

namespace varnex {

class TFlexControl;

// Appends the SVG elements of a scheme object's painting (document pixels at
// 100 %): elements and short-circuit points; false for any other object.
bool WriteElementSvg(TFlexControl* control, QStringList& lines);

// Makes the SVG export write the scheme's elements (once is enough).
void RegisterElementSvgWriter();

} // namespace varnex
