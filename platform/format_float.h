#pragma once

// Number texts for people: values formatted with a picture pattern for display
// and messages, and numbers typed by the user.

#include <QString>
#include <optional>

namespace varnex {

// The value formatted with a picture pattern such as "0", "0.##", "0.###",
// "0.######" or "Uном=0.# В  ".
//   - The first run of the characters '0', '#' and '.' is the number's picture;
//     the text before and after it appears as it stands.
//   - Before the point: as many '0' as digits shown at least. After the point:
//     '0' and '#' give the most digits shown, the digits up to the last '0' are
//     always shown, further trailing zeros are dropped.
//   - The value is taken as its decimal text of 15 significant digits and
//     rounded half away from zero on those digits, so 2.675 with "0.##" gives
//     "2.68" although its binary value lies just below.
//   - "." is the separator whatever the locale; no digit grouping; a value that
//     rounds to zero has no minus sign; a minus sign stands after the leading
//     text, right before the digits.
// A pattern without a picture is returned as it stands; NaN and infinities give
// "NAN", "INF" and "-INF".
QString FormatFloat(const QString& pattern, double value);

// A number typed by the user: blanks around are ignored and the decimal
// separator may be "." or "," (one at most); an exponent is allowed. Empty for
// anything else, NaN and infinities included.
std::optional<double> ParseUserFloat(const QString& text);

} // namespace varnex
