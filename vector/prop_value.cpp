/*
 * Converts property values held in TVariant to integers, floats, Booleans and text, and parses
 * decimal integer text. ParseDecimal is the one decimal reader. IntegerWithin wraps it with a
 * range and turns a failure into EConvertError with a too-large, too-small or not-an-integer
 * message; StrToInt32, StrToUInt32 and the text case of VarAsInt64 all go through it. The VarAs
 * functions switch on the variant's type code. VarAsInteger and VarAsLongWord read text directly
 * and narrow everything else from VarAsInt64. Types that cannot be converted end in CastError,
 * which names both types through VarTypeName.
 */
#include "vector/prop_value.h"

#include "platform/exceptions.h"
#include "platform/float_text.h"
#include "platform/win_math.h"

#include <cmath>
#include <limits>
#include <optional>

namespace varnex {

namespace {

// Any code up to 32 counts as blank, so control characters are trimmed along with spaces, while a
// no-break space is kept as data.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

// Decimal text with optional blanks around and an optional sign; empty when the
// text is not a number or does not fit 64 bits (then *sign, when asked, is
// +1 or -1 for a number past either end, 0 for no number).
std::optional<int64_t> ParseDecimal(const QString& text, int* sign = nullptr)
{
    if (sign)
        *sign = 0;
    // The text is trimmed in place by moving i and n inward, without copying it.
    qsizetype i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    if (i >= n)
        return std::nullopt;
    bool negative = false;
    // Only one sign is taken, so "--5" or "+-5" fails later at the digit check.
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    }
    // A lone sign with no digits is no number.
    if (i >= n)
        return std::nullopt;
    // limit is 2^63, one above the int64 maximum, so the magnitude of the int64 minimum still
    // counts as in range when the text is negative.
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t v = 0;
    bool beyond = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Once beyond is set, later digits are still checked but no longer added, so a trailing
        // letter after a huge number still gives no number rather than a too-large one.
        if (!beyond) {
            v = v * 10 + (c - u'0');
            beyond = v > limit;
        }
    }
    if (!beyond && negative)
        return v == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    if (!beyond && v < limit)
        return static_cast<int64_t>(v);
    if (sign)
        *sign = negative ? -1 : 1;
    return std::nullopt;
}

[[noreturn]] void InvalidInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Decimal text to an integer within low..high: a number past either end is
// named as such, anything else as no integer.
int64_t IntegerWithin(const QString& text, int64_t low, int64_t high)
{
    int sign = 0;
    const auto v = ParseDecimal(text, &sign);
    // A number that parses but lies outside low..high takes its side from the comparison:
    // StrToInt32("3000000000") parses to 3000000000 > 2147483647 and raises "too large ... at most
    // 2147483647".
    if (v && *v >= low && *v <= high)
        return *v;
    if (v)
        sign = *v > high ? 1 : -1;
    if (sign > 0)
        throw EConvertError(
            QStringLiteral("'%1' is too large for this property: at most %2").arg(text, QString::number(high)));
    if (sign < 0)
        throw EConvertError(
            QStringLiteral("'%1' is too small for this property: at least %2").arg(text, QString::number(low)));
    InvalidInteger(text);
}

[[noreturn]] void CastError(const TVariant& v, const char* target)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VarTypeName(v.VarType()), QString::fromLatin1(target)));
}

double FloatOf(const TVariant& v)
{
    if (const auto* f = std::get_if<float>(&v.Storage()))
        return *f;
    if (const auto* d = std::get_if<double>(&v.Storage()))
        return *d;
    if (const auto* t = std::get_if<TVariant::TDate>(&v.Storage()))
        return t->Value;
    return 0;
}

} // namespace

QString VarTypeName(int32_t code)
{
    switch (code) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varBoolean: return QStringLiteral("Boolean");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varString: return QStringLiteral("String");
    case varStringArray: return QStringLiteral("Array String");
    case varByteArray: return QStringLiteral("Array Byte");
    default: return QStringLiteral("Unknown");
    }
}

int32_t StrToInt32(const QString& text)
{
    return static_cast<int32_t>(
        IntegerWithin(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint32_t StrToUInt32(const QString& text)
{
    // The lower bound is the int32 minimum, so "-1" passes and the cast turns it into 4294967295.
    return static_cast<uint32_t>(
        IntegerWithin(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max()));
}

int64_t VarAsInt64(const TVariant& v)
{
    switch (v.VarType()) {
    case varEmpty: return 0;
    case varBoolean: return v.AsBoolean() ? -1 : 0; // a true Boolean is all bits set as a number
    case varCurrency: {
        // value / 10000 rounded half to even
        const int64_t s = v.AsCurrencyScaled();
        const int64_t q = s / 10000, r = s % 10000;
        const int64_t ar = r < 0 ? -r : r;
        int64_t res = q;
        if (ar > 5000 || (ar == 5000 && (q % 2 != 0)))
            res += r < 0 ? -1 : 1;
        return res;
    }
    case varSingle:
    case varDouble:
    case varDate: {
        const double f = FloatOf(v);
        // 9.2233720368547758e18 is 2^63, so only finite values in [-2^63, 2^63) reach Round; NaN
        // and infinities raise.
        if (!std::isfinite(f) || f >= 9.2233720368547758e18 || f < -9.2233720368547758e18)
            CastError(v, "Int64");
        return Round(f);
    }
    case varString:
        return IntegerWithin(v.AsString(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    default:
        // Types that IsOrdinal accepts are read through AsInt64; anything else raises CastError.
        if (v.IsOrdinal())
            return *v.AsInt64();
        CastError(v, "Int64");
    }
}

int32_t VarAsInteger(const TVariant& v)
{
    // Text goes straight to StrToInt32, so out-of-range text gets the too-large or too-small
    // message instead of a cast error.
    if (v.IsString())
        return StrToInt32(v.AsString());
    const int64_t r = VarAsInt64(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        CastError(v, "Integer");
    return static_cast<int32_t>(r);
}

uint32_t VarAsLongWord(const TVariant& v)
{
    if (v.IsString())
        return StrToUInt32(v.AsString());
    const int64_t r = VarAsInt64(v);
    // The lower bound matches StrToUInt32, so a non-text -1 also becomes 4294967295.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<uint32_t>::max())
        CastError(v, "LongWord");
    return static_cast<uint32_t>(r);
}

double VarAsDouble(const TVariant& v)
{
    if (v.IsEmpty())
        return 0;
    if (v.IsString())
        return ParseInvariantFloatOrThrow(v.AsString());
    if (v.VarType() == varBoolean)
        return v.AsBoolean() ? -1 : 0;
    if (const auto d = v.AsDouble())
        return *d;
    CastError(v, "Double");
}

bool VarAsBoolean(const TVariant& v)
{
    if (v.IsEmpty())
        return false;
    if (v.IsString()) {
        const QString s = v.AsString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        // The words are tried first, then decimal, then float; "0.0" fails the decimal reader and
        // reaches the float reader, giving false.
        if (const auto i = ParseDecimal(s))
            return *i != 0;
        if (const auto d = ParseInvariantFloat(s))
            return *d != 0;
        // The message quotes the untrimmed text.
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(v.AsString()));
    }
    if (v.VarType() == varBoolean)
        return v.AsBoolean();
    if (const auto d = v.AsDouble())
        return *d != 0;
    CastError(v, "Boolean");
}

QString VarToStr(const TVariant& v)
{
    switch (v.VarType()) {
    case varEmpty:
    case varNull: return QString();
    case varString: return v.AsString();
    case varBoolean: return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    // A Single is widened to double before it is formatted.
    case varSingle: return FormatInvariantFloat(static_cast<double>(std::get<float>(v.Storage())));
    case varDouble:
    case varDate:
    case varCurrency: return FormatInvariantFloat(*v.AsDouble());
    default:
        if (v.IsOrdinal())
            return QString::number(*v.AsInt64());
        CastError(v, "String");
    }
}

} // namespace varnex
