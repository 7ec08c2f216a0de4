#pragma once

#include <QString>
#include <optional>

namespace varnex {

// Invariant float text: 15 significant digits, the shortest form, "." as the
// separator whatever the process locale. Fixed notation for values from 1E-5 up
// with at most 15 integer digits, otherwise "1.5E-7" / "1E20" (no "+", no leading
// exponent zeros). NaN and infinities are "NAN", "INF", "-INF".
QString FormatInvariantFloat(double value);

// Parses invariant float text: optional blanks around, optional sign, "." as the
// separator, exponent "E"/"e" with optional sign, and "NAN"/"INF". Nothing else
// may follow. Empty when the text is not a number.
std::optional<double> ParseInvariantFloat(const QString& text);

// As ParseInvariantFloat, but raises EConvertError ("'%s' is not a valid floating point value").
double ParseInvariantFloatOrThrow(const QString& text);

} // namespace varnex
