/*
 * Converts lengths with 64-bit products that are clamped back to the 32-bit range, scans leading
 * digits and designation prefixes character by character, and looks property captions up in a
 * fixed table.
 */
#include "scheme/vx_units.h"

#include <algorithm>
#include <limits>

namespace varnex {

namespace {

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool IsPrefixSeparator(QChar c) { return c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == QChar(0x2014); }

} // namespace

int32_t MmToFlex(int32_t x) { return ClampToInt32(int64_t(x) * FlexUnitsPerMm); }

// Example: 1500 µm gives 1500·4000/1000 = 6000 units; the product is formed in 64 bits before
// dividing.
int32_t MicronToFlex(int32_t x) { return ClampToInt32(int64_t(x) * FlexUnitsPerMm / 1000); }

// Plain integer division: 3999 and −3999 both give 0.
int32_t FlexToMm(int32_t x) { return x / FlexUnitsPerMm; }

int32_t LeadingInt(const QString& text, int32_t def)
{
    int64_t value = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps value within int32 before the next ·10, so the int64
        // never overflows.
        if (value > std::numeric_limits<int32_t>::max())
            return def;
        ++digits;
    }
    return digits > 0 ? static_cast<int32_t>(value) : def;
}

QString DesignationPrefix(const QString& text)
{
    const QString s = text.trimmed();
    // Starting at index 1 means a separator in the first position never ends the prefix. A digit
    // directly after a letter does not split either: "QF12" comes back whole, while "A1 2" gives
    // "A1".
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i] >= u'0' && s[i] <= u'9' && IsPrefixSeparator(s[i - 1]))
            return s.left(i - 1).trimmed();
    return s;
}

QString TranslatePropName(const QString& name)
{
    struct TCaption {
        const char* Name;
        const char* Caption;
    };
    static const TCaption captions[] = {
        {"Name", "Имя"},
        {"Alignment", "Выравнивание"},
        {"Layout", "Размещение"},
        {"Angle", "Угол наклона"},
        {"Font", "Шрифт"},
        {"BeginAngle", "Начальный угол"},
        {"EndAngle", "Конечный угол"},
        {"Direction", "Направление"},
        {"WordWrap", "Переносить строки"},
        {"AutoSize", "Подогнать размер"},
        {"AutoScaleFontSize", "Подогнать шрифт"},
        {"Text", "Текст"},
        {"Transparency", "Прозрачность%"},
        {"Picture", "Изображение"},
        {"IsSolid", "Замыкать"},
    };
    // Linear, case-sensitive, exact match of the whole name.
    for (const TCaption& c : captions)
        if (name == QLatin1String(c.Name))
            return QString::fromUtf8(c.Caption);
    return name;
}

} // namespace varnex
