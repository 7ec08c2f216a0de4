/*
 * Provides the text routines used by the document stream and the properties: a prefix test, a
 * quoting test, field splitting, trimming of blanks and control characters, two-digit upper-case
 * hex in both directions, and float text that does not depend on the locale. The functions share
 * no state. HexPairToByte is built on TryHexPairToByte, which is built on HexDigitValue, and
 * TrimBlanks chains the two one-sided trims.
 */
#include "vector/text_utils.h"

#include "platform/exceptions.h"
#include "platform/float_text.h"

namespace varnex {

bool TextStartsWith(const QString& a, const QString& b)
{
    // The test is symmetric, so ("abc", "ab") and ("ab", "abc") both give true.
    const qsizetype n = std::min(a.size(), b.size());
    return QStringView(a).left(n) == QStringView(b).left(n);
}

bool ValueNeedsQuotes(QStringView text)
{
    // An empty value is written without quotes.
    if (text.isEmpty())
        return false;
    if (text[0] == QLatin1Char('(') || text[0] == QLatin1Char('{'))
        return true;
    for (QChar c : text)
        if (c.unicode() < 33 || c == QLatin1Char('\''))
            return true;
    return false;
}

QString NthWord(const QString& text, int n, QChar delimiter)
{
    if (n < 1)
        return QString();
    qsizetype start = 0;
    // Each pass skips one field, so for ("a;b;c", 2, ';') start moves to 2, the next ';' is at 3,
    // and the result is "b".
    for (int field = 1; field < n; ++field) {
        const qsizetype d = text.indexOf(delimiter, start);
        if (d < 0)
            return QString();
        start = d + 1;
    }
    const qsizetype end = text.indexOf(delimiter, start);
    // A last field with no delimiter after it runs to the end of the text.
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString ByteToHexPair(uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    // The high nibble comes first and the digits are upper-case, so 0xAB gives "AB", which
    // HexPairToByte reads back.
    const QChar pair[2] = {QLatin1Char(digits[value >> 4]), QLatin1Char(digits[value & 15])};
    return QString(pair, 2);
}

QStringView TrimBlanksLeft(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= 32)
        ++i;
    return text.mid(i);
}

QStringView TrimBlanksRight(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= 32)
        --n;
    return text.left(n);
}

QStringView TrimBlanks(QStringView text) { return TrimBlanksRight(TrimBlanksLeft(text)); }

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool TryHexPairToByte(QChar high, QChar low, uint8_t& value)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    if (h < 0 || l < 0)
        return false;
    // With two valid digits the result is at most 15 * 16 + 15 = 255, so the cast cannot overflow.
    value = static_cast<uint8_t>(h * 16 + l);
    return true;
}

uint8_t HexPairToByte(QChar high, QChar low)
{
    uint8_t value = 0;
    if (!TryHexPairToByte(high, low, value))
        throw EConvertError(QStringLiteral("'%1%2' is not a valid hex pair").arg(high).arg(low));
    return value;
}

QString FloatToInvariantText(double value) { return FormatInvariantFloat(value); }

double InvariantTextToFloat(const QString& text) { return ParseInvariantFloatOrThrow(text); }

} // namespace varnex
