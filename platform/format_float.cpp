/*
 * Formats doubles through a picture pattern and parses numbers typed by users. FormatFloat finds
 * the picture, counts its least integer digits and least and most fraction digits, gets 15
 * significant digits from DecimalDigits, rounds on those digits, pads to the picture's minima and
 * puts the number between the pattern's text before and after. ParseUserFloat turns a comma into a
 * point and defers to ParseInvariantFloat.
 */
#include "platform/format_float.h"

#include "platform/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace varnex {

namespace {

bool IsPictureChar(QChar c) { return c == u'0' || c == u'#' || c == u'.'; }

// The digits of |value| rounded to 15 significant digits, and the position of
// the decimal point relative to them: |value| = 0.d1d2d3... x 10^point.
void DecimalDigits(double value, std::string& digits, int& point)
{
    char buf[64];
    // Precision 14 in scientific form gives 15 digits: 2.675 gives "2.67500000000000e+00", digits
    // "267500000000000", point 1.
    const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf, result.ptr); // d.dddddddddddddde[+-]xx
    const size_t e = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    point = std::atoi(text.c_str() + e + 1) + 1;
}

} // namespace

QString FormatFloat(const QString& pattern, double value)
{
    qsizetype start = 0;
    while (start < pattern.size() && !IsPictureChar(pattern[start]))
        ++start;
    if (start == pattern.size())
        return pattern;
    qsizetype end = start;
    while (end < pattern.size() && IsPictureChar(pattern[end]))
        ++end;
    if (!std::isfinite(value))
        return FormatInvariantFloat(value);

    // The picture: digits before the point shown at least, digits after it at
    // least and at most.
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool afterPoint = false;
    // "0.0#" gives minInt 1, minFrac 1, maxFrac 2; a '#' before the point counts for nothing, and
    // in "0.#0#" minFrac is 2.
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = pattern[i];
        if (c == u'.') {
            afterPoint = true;
        } else if (!afterPoint) {
            if (c == u'0')
                ++minInt;
        } else {
            ++maxFrac;
            if (c == u'0')
                minFrac = maxFrac;
        }
    }

    std::string digits;
    int point = 0;
    // Zero leaves digits empty; the minima alone then shape the result.
    if (value != 0)
        DecimalDigits(value, digits, point);

    // Round half away from zero to maxFrac digits after the point.
    const int keep = point + maxFrac;
    // 2.675 with "0.##": keep 3, digit '5' rounds "267" to "268". A keep below zero, as for 0.0004
    // with two decimals, drops every digit.
    if (keep < 0) {
        digits.clear();
    } else if (static_cast<size_t>(keep) < digits.size()) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                // Carry past the first digit: 9.99 with "0.#" gives "100" and point 2, shown as
                // "10".
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // The sign goes only with digits left, so -0.001 with "0.##" gives "0".
    const bool negative = value < 0 && !digits.empty();

    std::string intPart;
    std::string fracPart;
    if (!digits.empty()) {
        if (point > 0) {
            intPart = digits.substr(0, std::min(digits.size(), static_cast<size_t>(point)));
            // The point past the digits pads zeros: 1500 has digits "15", point 4, giving "1500".
            intPart.append(static_cast<size_t>(point) - intPart.size(), '0');
            if (digits.size() > static_cast<size_t>(point))
                fracPart = digits.substr(static_cast<size_t>(point));
        } else {
            // Point at or below zero: 0.05 has point -1, giving fraction "05".
            fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
        }
    }
    if (intPart.size() < static_cast<size_t>(minInt))
        intPart.insert(0, static_cast<size_t>(minInt) - intPart.size(), '0');
    if (fracPart.size() < static_cast<size_t>(minFrac))
        fracPart.append(static_cast<size_t>(minFrac) - fracPart.size(), '0');
    if (intPart.empty() && fracPart.empty())
        intPart = "0"; // never an empty number

    std::string number;
    if (negative)
        number += '-';
    number += intPart;
    if (!fracPart.empty())
        number += '.' + fracPart;
    return pattern.left(start) + QString::fromLatin1(number.data(), static_cast<qsizetype>(number.size())) +
           pattern.mid(end);
}

std::optional<double> ParseUserFloat(const QString& text)
{
    QString t = text.trimmed();
    // One separator at most counting both kinds, so "1.000,5" is refused.
    if (t.count(u',') + t.count(u'.') > 1)
        return std::nullopt;
    t.replace(u',', u'.');
    const std::optional<double> v = ParseInvariantFloat(t);
    // "NAN", "INF" and an overflow to infinity, all accepted by ParseInvariantFloat, are refused
    // here.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

} // namespace varnex
