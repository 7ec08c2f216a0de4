/*
 * Reads a TVariant's stored value back out. VarType maps the index of the held alternative to its
 * stream type code, IsOrdinal and IsFloat group those codes into kinds, and the As accessors
 * either convert any numeric kind (AsInt64, AsDouble) or return the exact alternative, with a
 * default value when a different one is held.
 */
#include "platform/variant.h"

namespace varnex {

int32_t TVariant::VarType() const
{
    // The codes follow the order of TStorage's alternatives, so the variant's index picks its
    // code: an int32_t is index 3 and gives varInteger.
    static constexpr int32_t kCodes[] = {varEmpty, varNull, varSmallint, varInteger, varSingle, varDouble, varCurrency,
        varDate, varBoolean, varShortInt, varByte, varWord, varLongWord, varInt64, varString, varStringArray,
        varByteArray};
    // Adding an alternative to TStorage without adding its code here stops the build, so the
    // lookup cannot read past the table.
    static_assert(std::size(kCodes) == std::variant_size_v<TStorage>);
    return kCodes[FValue.index()];
}

bool TVariant::IsOrdinal() const
{
    switch (VarType()) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
    }
}

bool TVariant::IsFloat() const
{
    const int32_t t = VarType();
    // Currency and date count as float kinds although they are held as a scaled integer and a
    // wrapped double.
    return t == varSingle || t == varDouble || t == varCurrency || t == varDate;
}

std::optional<int64_t> TVariant::AsInt64() const
{
    return std::visit(
        [](const auto& v) -> std::optional<int64_t> {
            using T = std::decay_t<decltype(v)>;
            // bool is an integral type, so it must be tested before the general integral branch to
            // be handled on its own; it gives 1 or 0.
            if constexpr (std::is_same_v<T, bool>)
                return v ? 1 : 0;
            else if constexpr (std::is_integral_v<T>)
                return static_cast<int64_t>(v);
            else
                return std::nullopt;
        },
        FValue);
}

std::optional<double> TVariant::AsDouble() const
{
    return std::visit(
        [](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? 1.0 : 0.0;
            else if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, TCurrency>)
                return static_cast<double>(v.Scaled) / 10000.0;
            else if constexpr (std::is_same_v<T, TDate>)
                return v.Value;
            else
                return std::nullopt;
        },
        FValue);
}

QString TVariant::AsString() const
{
    const auto* p = std::get_if<QString>(&FValue);
    return p ? *p : QString();
}

QStringList TVariant::AsStringArray() const
{
    const auto* p = std::get_if<QStringList>(&FValue);
    return p ? *p : QStringList();
}

QByteArray TVariant::AsByteArray() const
{
    const auto* p = std::get_if<QByteArray>(&FValue);
    return p ? *p : QByteArray();
}

bool TVariant::AsBoolean() const
{
    const auto* p = std::get_if<bool>(&FValue);
    return p && *p;
}

int64_t TVariant::AsCurrencyScaled() const
{
    const auto* p = std::get_if<TCurrency>(&FValue);
    return p ? p->Scaled : 0;
}

} // namespace varnex
