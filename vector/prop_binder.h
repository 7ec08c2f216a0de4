#pragma once

// Binding of published sub-properties to the members of a complex property
// class: the table entries of TCustomProp::Published() built from a data
// member, a getter/setter pair or a nested property object.
//
//     const TPublishedProps* TMyBrushProp::Published() const
//     {
//         static const TPublishedProps table = {
//             PublishField("Color", pkInteger, &TMyBrushProp::FColor),
//             PublishAccessors("Style", pkEnum, &TMyBrushProp::GetStyle, &TMyBrushProp::SetStyle),
//             PublishObject("Bitmap", &TMyBrushProp::FBitmap)};
//         return &table;
//     }
//
// The generic code has already converted a value to the kind's form (see
// TCustomProp::SetPropValue): Boolean, 32-bit integer (integer, enumeration
// index), long word, 64-bit set mask, double, string, bytes or empty data.

#include "vector/custom_prop.h"

#include <QByteArray>
#include <QString>
#include <type_traits>

namespace varnex {

// Sets field to value through the change protocol: an equal value or a
// read-only property changes nothing; otherwise "before" notifications, the
// store, "after" notifications. True when the field changed (false too when a
// handler freed the property during the change).
template <class T>
bool ChangePropField(TCustomProp& prop, T& field, const T& value)
{
    if (field == value || prop.IsReadOnly())
        return false;
    return prop.ApplyChange([&] { field = value; });
}

// A member's value in the form of its kind, as the generic code reads it: the
// kind decides the stored form (an unsigned colour published as an integer is
// written as the signed 32-bit number).
template <class M>
TVariant PublishedToVariant(TPublishedKind kind, const M& value)
{
    if constexpr (std::is_same_v<M, QString> || std::is_same_v<M, QByteArray>) {
        return TVariant(value);
    } else if constexpr (std::is_floating_point_v<M>) {
        return TVariant(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) {
        int64_t n;
        if constexpr (std::is_enum_v<M>)
            n = static_cast<int64_t>(static_cast<std::underlying_type_t<M>>(value));
        else
            n = static_cast<int64_t>(value);
        switch (kind) {
        case pkBoolean: return TVariant(n != 0);
        case pkLongWord: return TVariant::LongWord(static_cast<uint32_t>(n));
        case pkSet: return TVariant::Int64(n);
        case pkFloat: return TVariant(static_cast<double>(n));
        default: // integer, enumeration index
            return TVariant(static_cast<int32_t>(n));
        }
    } else {
        static_assert(sizeof(M) == 0, "no published form for this member type");
    }
}

// A value of the generic code as a member's type.
template <class M>
M PublishedFromVariant(const TVariant& v)
{
    if constexpr (std::is_same_v<M, bool>)
        return v.AsInt64().value_or(0) != 0;
    else if constexpr (std::is_enum_v<M>)
        return static_cast<M>(v.AsInt64().value_or(0));
    else if constexpr (std::is_integral_v<M>)
        return static_cast<M>(v.AsInt64().value_or(0)); // a 32-bit pattern into an unsigned member
    else if constexpr (std::is_floating_point_v<M>)
        return static_cast<M>(v.AsDouble().value_or(0));
    else if constexpr (std::is_same_v<M, QString>)
        return v.AsString();
    else if constexpr (std::is_same_v<M, QByteArray>)
        return v.AsByteArray();
    else
        static_assert(sizeof(M) == 0, "no published form for this member type");
}

// A sub-property kept in a data member of C; set through the change protocol.
template <class C, class M>
TPublishedProp PublishField(const QString& name, TPublishedKind kind, M C::*field)
{
    static_assert(std::is_base_of_v<TCustomProp, C>);
    TPublishedProp p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [kind, field](
                const TCustomProp& prop) { return PublishedToVariant(kind, static_cast<const C&>(prop).*field); };
    p.Set = [field](TCustomProp& prop, const TVariant& v) {
        auto& self = static_cast<C&>(prop);
        ChangePropField(prop, self.*field, PublishedFromVariant<M>(v));
    };
    return p;
}

// A sub-property read and written through member functions of C; the setter
// keeps the change protocol itself.
template <class C, class G, class S>
TPublishedProp PublishAccessors(const QString& name, TPublishedKind kind, G (C::*get)() const, void (C::*set)(S))
{
    static_assert(std::is_base_of_v<TCustomProp, C>);
    using TValue = std::remove_cvref_t<G>;
    TPublishedProp p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [kind, get](const TCustomProp& prop) {
        return PublishedToVariant<TValue>(kind, (static_cast<const C&>(prop).*get)());
    };
    p.Set = [set](TCustomProp& prop, const TVariant& v) {
        (static_cast<C&>(prop).*set)(PublishedFromVariant<std::remove_cvref_t<S>>(v));
    };
    return p;
}

// A nested complex property held as a member of C (written as a block of its own).
template <class C, class P>
TPublishedProp PublishObject(const QString& name, P C::*member)
{
    static_assert(std::is_base_of_v<TCustomProp, C> && std::is_base_of_v<TCustomProp, P>);
    TPublishedProp p;
    p.Name = name;
    p.Kind = pkComplex;
    p.Object = [member](const TCustomProp& prop) -> TCustomProp* {
        return &(const_cast<C&>(static_cast<const C&>(prop)).*member);
    };
    return p;
}

} // namespace varnex
