#pragma once

// Small conversions of the scheme: millimetres and micrometres to document
// units (the scheme maps one millimetre to 4000 units), the leading number of
// a text, the designation prefix of a name and the captions of the vector
// core's property names.

#include <QString>
#include <cstdint>

namespace varnex {

// Document units per millimetre.
inline constexpr int32_t FlexUnitsPerMm = 4000;

// x millimetres in document units (clamped to the 32-bit range).
int32_t MmToFlex(int32_t x);
// x micrometres in document units: (x * 4000) div 1000 (clamped to the 32-bit range).
int32_t MicronToFlex(int32_t x);
// x document units in whole millimetres, truncated towards zero.
int32_t FlexToMm(int32_t x);

// The number made of the leading decimal digits of text ("150%" gives 150);
// def when text does not start with a digit or the number does not fit.
int32_t LeadingInt(const QString& text, int32_t def);

// The designation prefix of a name: the trimmed text before the first
// separator (blank, "-", ".", "/" or an em dash) that stands before a digit,
// looked for from the second character on; the whole trimmed text when there
// is none ("QF-12" and "QF 3" give "QF", "-5" gives "").
QString DesignationPrefix(const QString& text);

// The Russian caption of a property of the vector core ("Name" is "Имя");
// any other name comes back as it is.
QString TranslatePropName(const QString& name);

} // namespace varnex
