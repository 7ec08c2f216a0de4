#pragma once

#include <QFont>
#include <QString>
#include <utility>
#include <vector>

namespace varnex {

struct TFont;

// The installed face that stands for a face name the drawings use
// ("Arial" -> "Liberation Sans", ...), compared without regard to case.
// Names without an entry are returned unchanged.
QString SubstituteFontFace(const QString& face);
// The whole substitution table, for listing.
const std::vector<std::pair<QString, QString>>& FontSubstitutions();

// A QFont at the font's device pixel height: a negative Height is the em height
// in pixels, a positive one the cell height (ascent + descent), converted to the
// em height through the face's metrics. Hinting and kerning are off, so text
// extents do not depend on the screen.
QFont MakeQFont(const TFont& font);

} // namespace varnex
