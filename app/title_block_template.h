#pragma once

#include <QString>

namespace varnex {

// Writes a title-block template: an item library whose one item is a title
// block of 185 x 55 mm in the usual grid of fields, with the program's name in
// its name field. Raises when the file cannot be written.
void WriteTitleBlockTemplate(const QString& fileName);

} // namespace varnex
