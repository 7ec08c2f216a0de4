#pragma once

#include <QString>
#include <optional>

namespace varnex {

// The separators of numbers that the user reads and types. One program-wide
// choice: "." between the integer part and the fraction (as in every file the
// program writes), a blank between groups of three digits. The blank can never
// be taken for a decimal separator, so "1,5" typed by habit still means 1.5.
struct TNumberFormat {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(' ');
};

// The program's number format.
const TNumberFormat& NumberFormat();

// Every occurrence of pattern replaced (an empty pattern changes nothing).
QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);
// The text without any occurrence of the character.
QString RemoveChar(const QString& text, QChar c);
// Blanks (the space character only, not other white space) removed at the start,
// at the end, or at both ends.
QString TrimLeadingBlanks(const QString& text);
QString TrimTrailingBlanks(const QString& text);
QString TrimBlanks(const QString& text);
// The character count times; empty for a count below 1.
QString RepeatChar(QChar c, int count);

// Text as typed or shown to number text: blanks at both ends removed, thousand
// separators removed (when they differ from the decimal separator), "." and ","
// read as the decimal separator unless one of the two separators is that very
// character; "" becomes "0" and "-" becomes "-0".
QString NormalizeNumberText(const QString& text, const TNumberFormat& format = NumberFormat());

// The value of a number text: signs, digits, "E"/"e" and the decimal separator
// only, forming one finite number. Empty otherwise.
std::optional<double> NumberTextToFloat(const QString& text, const TNumberFormat& format = NumberFormat());
// Whether NumberTextToFloat gives a value.
bool IsNumberText(const QString& text, const TNumberFormat& format = NumberFormat());

// The general floating form with the given number of significant digits (at
// least 1): fixed notation while the integer part has no more digits than that
// and the value is at least 1E-4 in size, otherwise "1.5E20" / "1E-7". Trailing
// zeros of the fraction are dropped; -0 is "0".
QString FormatGeneralFloat(double value, int precision, const TNumberFormat& format = NumberFormat());

// Formats with a picture of the common numeric kind: "0" a digit always shown,
// "#" a digit shown when significant, "." the place of the decimal separator, ","
// anywhere before it asks for thousand separators; other characters before the
// first and after the last digit placeholder are copied. Only the first section
// of a picture with ";" is used. The value is taken with 15 significant digits
// and rounded half away from zero. An empty picture gives the general form.
QString FormatFloatPattern(const QString& pattern, double value, const TNumberFormat& format = NumberFormat());

// Thousand separators put into a number text's integer part (every three
// digits), keeping its sign and everything from the decimal separator or an
// exponent on: "-1234567.5" -> "-1 234 567.5".
QString InsertThousandSeparators(const QString& numberText, const TNumberFormat& format = NumberFormat());

} // namespace varnex
