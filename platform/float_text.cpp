#include "platform/float_text.h"

#include "platform/exceptions.h"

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
    const int exp10 = std::atoi(q + 1); // value = d.ddd x 10^exp10
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Position of the decimal point relative to the digit string: 0.ddd x 10^pointPos.
    const int pointPos = exp10 + 1;
    std::string out;
    if (negative)
        out += '-';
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

std::optional<double> ParseInvariantFloat(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString upper = t.toUpper();
    if (upper == QLatin1String("NAN"))
        return std::nan("");
    if (upper == QLatin1String("INF") || upper == QLatin1String("+INF"))
        return HUGE_VAL;
    if (upper == QLatin1String("-INF"))
        return -HUGE_VAL;

    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    for (QChar c : t) {
        if (c.unicode() > 127)
            return std::nullopt;
        s += static_cast<char>(c.unicode());
    }
    size_t start = 0;
    bool negative = false;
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
    if (ptr != last)
        return std::nullopt;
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
    return negative ? -value : value;
}

double ParseInvariantFloatOrThrow(const QString& text)
{
    if (auto v = ParseInvariantFloat(text))
        return *v;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace varnex
