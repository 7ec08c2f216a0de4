#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>

namespace varnex {

// Type codes of a TVariant. They are the numbers the binary document stream
// stores, so they never change.
enum : int32_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,      // int16_t
    varInteger = 3,       // int32_t
    varSingle = 4,        // float
    varDouble = 5,        // double
    varCurrency = 6,      // int64_t, the value x 10000
    varDate = 7,          // double, days since 30.12.1899
    varBoolean = 11,      // bool
    varShortInt = 16,     // int8_t
    varByte = 17,         // uint8_t
    varWord = 18,         // uint16_t
    varLongWord = 19,     // uint32_t
    varInt64 = 20,        // int64_t
    varString = 256,      // QString
    varStringArray = 512, // QStringList, indexed from 0
    varByteArray = 513,   // QByteArray, indexed from 0
};

// A typed value as properties hand it to the document stream and take it back:
// empty, null, one of the integer and float kinds, a Boolean, a string, an
// array of strings or an array of bytes. VarType() gives the type code above.
class TVariant {
public:
    struct TNull {
        bool operator==(const TNull&) const = default;
    };
    struct TCurrency {
        int64_t Scaled = 0; // value x 10000
        bool operator==(const TCurrency&) const = default;
    };
    struct TDate {
        double Value = 0;
        bool operator==(const TDate&) const = default;
    };

    TVariant() = default;
    TVariant(int32_t v) : FValue(v) {}
    TVariant(double v) : FValue(v) {}
    TVariant(bool v) : FValue(v) {}
    TVariant(const QString& v) : FValue(v) {}
    TVariant(const char* v) : FValue(QString::fromUtf8(v)) {}
    TVariant(const QStringList& v) : FValue(v) {}
    TVariant(const QByteArray& v) : FValue(v) {}

    static TVariant Null() { return FromRaw(TNull{}); }
    static TVariant Smallint(int16_t v) { return FromRaw(v); }
    static TVariant Single(float v) { return FromRaw(v); }
    static TVariant Currency(int64_t scaled) { return FromRaw(TCurrency{scaled}); }
    static TVariant Date(double v) { return FromRaw(TDate{v}); }
    static TVariant ShortInt(int8_t v) { return FromRaw(v); }
    static TVariant Byte(uint8_t v) { return FromRaw(v); }
    static TVariant Word(uint16_t v) { return FromRaw(v); }
    static TVariant LongWord(uint32_t v) { return FromRaw(v); }
    static TVariant Int64(int64_t v) { return FromRaw(v); }

    int32_t VarType() const;
    bool IsEmpty() const { return FValue.index() == 0; }
    bool IsNull() const { return std::holds_alternative<TNull>(FValue); }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsOrdinal() const; // an integer kind or Boolean
    bool IsFloat() const;   // single, double, currency, date
    bool IsString() const { return std::holds_alternative<QString>(FValue); }

    // The value of an integer kind or a Boolean (1/0); empty for any other kind.
    std::optional<int64_t> AsInt64() const;
    // The value of a numeric kind (currency divided by 10000); empty for any other kind.
    std::optional<double> AsDouble() const;
    // Exact accessors; a default value when the kind differs.
    QString AsString() const;
    QStringList AsStringArray() const;
    QByteArray AsByteArray() const;
    bool AsBoolean() const;
    int64_t AsCurrencyScaled() const;

    bool operator==(const TVariant& other) const = default;

    using TStorage = std::variant<std::monostate, TNull, int16_t, int32_t, float, double, TCurrency, TDate, bool,
        int8_t, uint8_t, uint16_t, uint32_t, int64_t, QString, QStringList, QByteArray>;
    const TStorage& Storage() const { return FValue; }

private:
    template <class T>
    static TVariant FromRaw(T v)
    {
        TVariant r;
        r.FValue = v;
        return r;
    }
    TStorage FValue;
};

} // namespace varnex
