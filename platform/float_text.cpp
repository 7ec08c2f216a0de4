/*
 * Converts doubles to and from invariant decimal text. Both formatters print the absolute or
 * signed value with snprintf "%.14e" to get 15 significant digits, then place the decimal point
 * themselves from the exponent, skipping the separator by position so the locale never shows in
 * the result. ParseInvariantFloat checks signs and characters by hand and converts with
 * std::from_chars, which ignores the locale. ParseInvariantFloatOrThrow only wraps it.
 */
#include "platform/float_text.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace varnex {

QString FormatInvariantFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to zero here, so it gives "0" and never "-0".
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits in scientific form: d.dddddddddddddde[+-]x
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    std::string digits;
    digits += p[0];
    const char* q = p + 2; // after "d."
    while (*q && *q != 'e')
        digits += *q++;
    // For 1234.5 the buffer holds "1.23450000000000e+03": digits "123450000000000", exp10 3; the
    // loop below trims the digits to "12345".
    const int exp10 = std::atoi(q + 1); // value = d.ddd x 10^exp10
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Position of the decimal point relative to the digit string: 0.ddd x 10^pointPos.
    const int pointPos = exp10 + 1;
    std::string out;
    if (negative)
        out += '-';
    // Scientific form when exp10 is above 14 or below -4, so fixed form covers values from 1E-4 up
    // to 15 integer digits. 1.5E-7 gives "1.5E-7", 1E20 gives "1E20"; std::to_string writes no "+"
    // and no leading zeros.
    if (pointPos > 15 || pointPos < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exp10);
    } else if (pointPos <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-pointPos), '0');
        out += digits;
    } else if (static_cast<size_t>(pointPos) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(pointPos) - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(pointPos));
        out += '.';
        out.append(digits, static_cast<size_t>(pointPos), std::string::npos);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString FormatFloatDecimals(double value, int maxDecimals)
{
    if (!std::isfinite(value))
        return FormatInvariantFloat(value);
    // A negative count of decimals acts as zero.
    const int decimals = std::max(maxDecimals, 0);
    // 15 significant digits: value = 0.<digits> x 10^e10.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    digits += buf[0];
    // All 15 digits are kept, trailing zeros included, and e10 places the point: value =
    // 0.<digits> x 10^e10. 358.95 gives digits "358950000000000", e10 3.
    digits.append(buf + 2, 14); // past the separator, whatever the locale writes there
    int e10 = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    if (value == 0.0)
        e10 = 1;
    // Keep the digits down to the last decimal wanted and round on the next one.
    const int keep = e10 + decimals;
    std::string kept;
    // With keep below zero the value lies under the last decimal's place; nothing is kept and the
    // result is "0".
    if (keep >= 0) {
        kept = keep <= 15 ? digits.substr(0, static_cast<size_t>(keep))
                          : digits + std::string(static_cast<size_t>(keep - 15), '0');
        if (keep < 15 && digits[static_cast<size_t>(keep)] >= '5') {
            int pos = keep - 1;
            while (pos >= 0 && kept[static_cast<size_t>(pos)] == '9')
                kept[static_cast<size_t>(pos--)] = '0';
            if (pos >= 0)
                ++kept[static_cast<size_t>(pos)];
            else {
                kept.insert(kept.begin(), '1');
                ++e10;
            }
        }
    }
    std::string intPart, fracPart;
    if (e10 > 0) {
        intPart = kept.substr(0, std::min<size_t>(static_cast<size_t>(e10), kept.size()));
        fracPart = kept.size() > static_cast<size_t>(e10) ? kept.substr(static_cast<size_t>(e10)) : std::string();
    } else {
        intPart = "0";
        fracPart = (std::string(static_cast<size_t>(-e10), '0') + kept).substr(0, static_cast<size_t>(decimals));
    }
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    const size_t nz = intPart.find_first_not_of('0');
    // An empty or all-zero integer part becomes "0".
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string text = intPart;
    if (!fracPart.empty())
        text += "." + fracPart;
    // No sign on a result of zero: -0.001 with two decimals gives "0".
    if (value < 0 && text != "0")
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<double> ParseInvariantFloat(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The words are compared upper-cased, so "nan", "Inf" and "+inf" are accepted; "+NAN" and
    // "-NAN" are not.
    const QString upper = t.toUpper();
    if (upper == QLatin1String("NAN"))
        return std::nan("");
    if (upper == QLatin1String("INF") || upper == QLatin1String("+INF"))
        return HUGE_VAL;
    if (upper == QLatin1String("-INF"))
        return -HUGE_VAL;

    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    // Any character beyond ASCII rejects the text before conversion.
    for (QChar c : t) {
        if (c.unicode() > 127)
            return std::nullopt;
        s += static_cast<char>(c.unicode());
    }
    size_t start = 0;
    bool negative = false;
    // The sign is stripped and applied at the end because from_chars takes no leading "+"; a
    // second sign right after the first is refused.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        start = 1;
    }
    if (start >= s.size() || s[start] == '+' || s[start] == '-')
        return std::nullopt;
    // from_chars rejects a "+" after the exponent mark; drop it.
    for (size_t i = start; i + 1 < s.size(); ++i)
        if ((s[i] == 'e' || s[i] == 'E') && s[i + 1] == '+') {
            s.erase(i + 1, 1);
            break;
        }
    double value = 0;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Trailing characters, or no number at all, leave ptr short of last and reject the text.
    if (ptr != last)
        return std::nullopt;
    // From here on value holds no result from from_chars. An exponent together with a "-" after
    // the sign means underflow ("1e-400" gives 0), anything else overflow ("1e400" gives
    // HUGE_VAL).
    if (ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero, as the usual conversions do.
        value = std::strpbrk(first, "eE") && std::strchr(first, '-') ? 0.0 : HUGE_VAL;
        // The largest double written with 15 digits ("1.79769313486232E308")
        // lies just above it; such a text is that double, not infinity.
        long double wide = 0;
        const auto [widePtr, wideEc] = std::from_chars(first, last, wide, std::chars_format::general);
        if (value == HUGE_VAL && wideEc == std::errc() && widePtr == last && wide <= 1.79769313486232E308L)
            value = std::numeric_limits<double>::max();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // Negation comes last, so "-1e400" gives -HUGE_VAL and "-0" gives negative zero.
    return negative ? -value : value;
}

double ParseInvariantFloatOrThrow(const QString& text)
{
    if (auto v = ParseInvariantFloat(text))
        return *v;
    // The message quotes the text as given, blanks included.
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace varnex
