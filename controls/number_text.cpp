/*
 * Converts between doubles and the number text the user reads and types, always through the
 * separators of a TNumberFormat rather than the C locale. On input, NormalizeNumberText cleans
 * typed text and NumberTextToFloat rebuilds it as ASCII with "." before handing it to
 * ParseInvariantFloat. On output, FormatGeneralFloat and FormatFloatPattern both start from
 * ToDecimalDigits, which turns a value into significant decimal digits and a point position. They
 * then place the point and pad zeros themselves, so no binary rounding happens after that step.
 * InsertThousandSeparators groups an integer part for both the pattern formatter and callers.
 */
#include "controls/number_text.h"

#include "platform/float_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnex {

const TNumberFormat& NumberFormat()
{
    // A function-local static, built once on first call; C++ makes that initialisation
    // thread-safe.
    static const TNumberFormat format;
    return format;
}

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement)
{
    // Without this guard an empty pattern would not be a no-op for QString::replace, so the
    // header's promise depends on returning here.
    if (pattern.isEmpty())
        return text;
    QString result = text;
    return result.replace(pattern, replacement);
}

QString RemoveChar(const QString& text, QChar c)
{
    QString result = text;
    return result.remove(c);
}

QString TrimLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString TrimTrailingBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString TrimBlanks(const QString& text) { return TrimTrailingBlanks(TrimLeadingBlanks(text)); }

QString RepeatChar(QChar c, int count) { return count < 1 ? QString() : QString(count, c); }

QString NormalizeNumberText(const QString& text, const TNumberFormat& format)
{
    QString s = TrimBlanks(text);
    // When both separators are the same character, removing it would also delete the decimal
    // point, so thousands are kept.
    if (format.DecimalSeparator != format.ThousandSeparator)
        s = RemoveChar(s, format.ThousandSeparator);
    // With the default format ('.' decimal, ' ' thousands) "," becomes "." and "." is left alone:
    // " 1 234,5 " trims to "1 234,5", loses the blank to "1234,5", then reads "1234.5".
    for (QChar c : {QLatin1Char('.'), QLatin1Char(',')})
        if (format.DecimalSeparator != c && format.ThousandSeparator != c)
            s.replace(c, format.DecimalSeparator);
    // A cleared edit or a lone minus sign, as left while typing, still parses as zero.
    if (s.isEmpty())
        return QStringLiteral("0");
    if (s == QLatin1String("-"))
        return QStringLiteral("-0");
    return s;
}

std::optional<double> NumberTextToFloat(const QString& text, const TNumberFormat& format)
{
    if (text.isEmpty())
        return std::nullopt;
    QString plain;
    plain.reserve(text.size());
    // Each character is either mapped to ASCII or rejects the whole text, so blanks, thousand
    // separators and letters other than e/E all give nullopt; whether signs and exponents sit in
    // sensible places is left to ParseInvariantFloat.
    for (QChar c : text) {
        // Tested before the digit and sign cases, so a format whose decimal separator is ',' still
        // reaches the parser as '.'.
        if (c == format.DecimalSeparator)
            plain += QLatin1Char('.');
        else if (c.isDigit() && c.unicode() < 128)
            plain += c;
        else if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('e') || c == QLatin1Char('E'))
            plain += c;
        else
            return std::nullopt;
    }
    const auto value = ParseInvariantFloat(plain);
    // Infinity and NaN are refused even if the parser accepts them, so every value returned is
    // finite.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

bool IsNumberText(const QString& text, const TNumberFormat& format)
{
    return NumberTextToFloat(text, format).has_value();
}

namespace {

// A finite value as significant decimal digits: value = 0.digits x 10^pointPos.
struct TDecimalDigits {
    bool Negative = false;
    std::string Digits; // no leading zero; "0" for zero
    int PointPos = 1;
};

// "%.*e" with significant - 1 decimals writes exactly `significant` rounded digits: 1234.5 at 15
// gives "1.23450000000000e+03", so Digits is "123450000000000" and PointPos 4, that is 0.12345 x
// 10^4.
TDecimalDigits ToDecimalDigits(double value, int significant)
{
    TDecimalDigits d;
    // Both +0 and -0 end here, so zero never carries Negative and is never printed as "-0".
    if (value == 0) {
        d.Digits = "0";
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
    const char* p = buf;
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    d.Digits += *p++;
    // With one significant digit "%.0e" writes no point ("1e+03"), hence the test against 'e'
    // before skipping.
    if (*p && *p != 'e')
        ++p; // the point, whatever character the C library wrote
    while (*p && *p != 'e')
        d.Digits += *p++;
    // atoi reads the signed exponent ("+03", "-07"); one is added because Digits has the point
    // before its first digit.
    d.PointPos = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    return d;
}

void TrimTrailingZeros(std::string& digits)
{
    // Stops at one digit so "0" survives.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

} // namespace

QString FormatGeneralFloat(double value, int precision, const TNumberFormat& format)
{
    if (!std::isfinite(value))
        return FormatInvariantFloat(value);
    // Seventeen significant digits are enough to distinguish any two doubles, so more would only
    // add noise.
    precision = std::clamp(precision, 1, 17);
    TDecimalDigits d = ToDecimalDigits(value, precision);
    TrimTrailingZeros(d.Digits);
    // For a nonzero value the first digit from "%e" is never 0, so only zero reaches this.
    if (d.Digits == "0")
        return QStringLiteral("0");
    const QString sep(format.DecimalSeparator);
    QString out = d.Negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.Digits.data(), qsizetype(d.Digits.size()));
    // Exponent form when the integer part needs more digits than the precision, or below 1E-4:
    // 1E-4 has PointPos -3 and stays "0.0001", 1E-5 has -4 and becomes "1E-5". 1.5E20 at 15 gives
    // Digits "15", PointPos 21, written "1.5E20".
    if (d.PointPos > precision || d.PointPos < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        out += QStringLiteral("E") + QString::number(d.PointPos - 1);
    } else if (d.PointPos <= 0) {
        // Below 1: 0.00123 has Digits "123" and PointPos -2, written "0." + "00" + "123".
        out += QStringLiteral("0") + sep + QString(-d.PointPos, QLatin1Char('0')) + digits;
    } else if (d.PointPos >= digits.size()) {
        // A whole number: 1500 has Digits "15" and PointPos 4, so two zeros are appended.
        out += digits + QString(d.PointPos - digits.size(), QLatin1Char('0'));
    } else {
        // 12.5 has Digits "125" and PointPos 2, split as "12" + "." + "5".
        out += digits.left(d.PointPos) + sep + digits.mid(d.PointPos);
    }
    return out;
}

QString InsertThousandSeparators(const QString& numberText, const TNumberFormat& format)
{
    qsizetype start = 0;
    // The sign stays outside the grouped digits, so "-123456" never turns into "- 123 456".
    if (start < numberText.size() && (numberText[start] == QLatin1Char('-') || numberText[start] == QLatin1Char('+')))
        ++start;
    qsizetype end = start;
    while (end < numberText.size() && numberText[end] != format.DecimalSeparator &&
           numberText[end].toUpper() != QLatin1Char('E'))
        ++end;
    QString integer = numberText.mid(start, end - start);
    // Inserting from the right keeps earlier positions valid, and i > 0 keeps a separator off the
    // front: "1234567" gets one at 4, then at 1, giving "1 234 567".
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, format.ThousandSeparator);
    return numberText.left(start) + integer + numberText.mid(end);
}

QString FormatFloatPattern(const QString& pattern, double value, const TNumberFormat& format)
{
    QString picture = pattern;
    if (const qsizetype semicolon = picture.indexOf(QLatin1Char(';')); semicolon >= 0)
        picture.truncate(semicolon);
    auto isPlaceholder = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < picture.size(); ++i)
        if (isPlaceholder(picture[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    // No '0' or '#' at all, including the empty picture, or a non-finite value, falls back to the
    // general form with 15 digits.
    if (first < 0 || !std::isfinite(value))
        return FormatGeneralFloat(value, 15, format);

    // The number part: the placeholders with the separators between and around them.
    qsizetype numberStart = first;
    // The number part grows over adjacent ',' and '.', so ",0.##" and ".00" are taken whole rather
    // than left in the prefix.
    while (numberStart > 0 &&
           (picture[numberStart - 1] == QLatin1Char(',') || picture[numberStart - 1] == QLatin1Char('.')))
        --numberStart;
    qsizetype numberEnd = last + 1;
    while (numberEnd < picture.size() &&
           (picture[numberEnd] == QLatin1Char(',') || picture[numberEnd] == QLatin1Char('.')))
        ++numberEnd;
    // Text around the number is copied verbatim: "0.0 kg" keeps " kg" as the suffix.
    const QString prefix = picture.left(numberStart);
    const QString suffix = picture.mid(numberEnd);
    const QString number = picture.mid(numberStart, numberEnd - numberStart);

    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QString intPicture = point < 0 ? number : number.left(point);
    const QString fracPicture = point < 0 ? QString() : number.mid(point + 1);
    const bool thousands = intPicture.contains(QLatin1Char(','));
    // ",0.##" gives thousands on, minInt 1, minFrac 0 and maxFrac 2; a ',' after the point is
    // counted by none of these.
    const int minInt = int(intPicture.count(QLatin1Char('0')));
    const int minFrac = int(fracPicture.count(QLatin1Char('0')));
    const int maxFrac = int(fracPicture.count(QLatin1Char('0')) + fracPicture.count(QLatin1Char('#')));

    // Rounding on the decimal digits makes 2.675 with "0.00" give 2.68: its 15 digits are
    // "267500000000000", keep is 1 + 2 = 3, and the '5' there rounds the kept "267" up to "268".
    TDecimalDigits d = ToDecimalDigits(value, 15);
    // Round half away from zero to maxFrac places.
    const int keep = d.PointPos + maxFrac;
    // keep < 0 means the first significant digit lies two or more places past the last shown one,
    // so the result is zero.
    if (keep < 0 || d.Digits == "0") {
        d.Digits = "0";
        d.PointPos = 1;
    } else if (keep < int(d.Digits.size())) {
        const bool up = d.Digits[size_t(keep)] >= '5';
        d.Digits.resize(size_t(keep));
        // A carry through nines: 9.996 with two places keeps "999", the loop turns it into "000",
        // and the leading '1' with PointPos 2 makes 10.00.
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.Digits[size_t(i)] == '9')
                d.Digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++d.Digits[size_t(i)];
            } else {
                d.Digits.insert(d.Digits.begin(), '1');
                ++d.PointPos;
            }
        }
        // keep == 0 with a digit below '5' truncates to nothing: 0.004 with two places becomes
        // zero. With '5' or more the carry has already inserted "1" (0.006 becomes 0.01).
        if (d.Digits.empty()) {
            d.Digits = "0";
            d.PointPos = 1;
        }
    }
    // Integer and fraction digits.
    std::string intDigits;
    std::string fracDigits;
    // Positions past the stored digits are zeros (1500 has Digits "15"); a PointPos of 0 or less
    // leaves the integer part empty here.
    for (int i = 0; i < d.PointPos; ++i)
        intDigits += i < int(d.Digits.size()) ? d.Digits[size_t(i)] : '0';
    // Negative positions lie between the point and the first digit and become leading fraction
    // zeros.
    for (int i = d.PointPos; i < d.PointPos + maxFrac; ++i)
        fracDigits += (i >= 0 && i < int(d.Digits.size())) ? d.Digits[size_t(i)] : '0';
    // find_first_not_of returns npos for all zeros, and the min turns that into erasing the whole
    // string.
    intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size()));
    while (int(fracDigits.size()) > minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();
    // Decided before the minInt padding, so a negative value that rounds to zero loses its sign:
    // -0.001 with "0.00" gives "0.00".
    const bool allZero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    // Zeros up to the number of '0' placeholders, so 0.5 with ",0.##" shows "0.5" instead of ".5".
    if (int(intDigits.size()) < minInt)
        intDigits.insert(0, size_t(minInt) - intDigits.size(), '0');

    QString out = QString::fromLatin1(intDigits.data(), qsizetype(intDigits.size()));
    if (thousands)
        out = InsertThousandSeparators(out, format);
    if (!fracDigits.empty())
        out += format.DecimalSeparator + QString::fromLatin1(fracDigits.data(), qsizetype(fracDigits.size()));
    if (d.Negative && !allZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

} // namespace varnex
