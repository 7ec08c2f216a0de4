#pragma once

#include <QString>
#include <optional>

namespace varnex {

// Invariant float text: 15 significant digits, the shortest form, "." as the
// separator whatever the process locale. Fixed notation for values from 1E-5 up
// with at most 15 integer digits, otherwise "1.5E-7" / "1E20" (no "+", no leading
// exponent zeros). NaN and infinities are "NAN", "INF", "-INF".
QString FormatInvariantFloat(double value);

// The number with at most MaxDecimals decimals (the display pattern "0.##" for 2),
// "." as the separator: at least one integer digit, trailing decimal zeros and a
// bare point dropped, no grouping, no exponent. Rounds half away from zero on the
// value's 15-significant-digit decimal form, so 358.95 gives "359" with one decimal
// where printf's binary rounding gives 358.9. A result of zero has no sign. NaN and
// infinities as FormatInvariantFloat.
QString FormatFloatDecimals(double value, int maxDecimals);

// Parses invariant float text: optional blanks around, optional sign, "." as the
// separator, exponent "E"/"e" with optional sign, and "NAN"/"INF". Nothing else
// may follow. Empty when the text is not a number.
std::optional<double> ParseInvariantFloat(const QString& text);

// As ParseInvariantFloat, but raises EConvertError ("'%s' is not a valid floating point value").
double ParseInvariantFloatOrThrow(const QString& text);

} // namespace varnex
