#pragma once

// Table helpers for the graphic properties' published sub-properties: an
// enumeration whose setter sees only the indexes of its identifiers, and a
// declared default, stored rule or identifier list added to an entry.

#include "vector/prop_binder.h"

#include <QStringList>
#include <functional>
#include <type_traits>

namespace varnex {

template <class C, class E>
TPublishedProp PublishEnum(
    const QString& name, const QStringList& items, int64_t defaultIndex, E (C::*get)() const, void (C::*set)(E))
{
    static_assert(std::is_base_of_v<TCustomProp, C>);
    TPublishedProp p;
    p.Name = name;
    p.Kind = pkEnum;
    p.Items = items;
    p.Default = defaultIndex;
    p.Get = [get](const TCustomProp& prop) { return TVariant(int32_t((static_cast<const C&>(prop).*get)())); };
    // An index that names no identifier (a damaged binary stream) changes nothing.
    p.Set = [set, count = int64_t(items.size())](TCustomProp& prop, const TVariant& v) {
        const int64_t i = v.AsInt64().value_or(-1);
        if (i >= 0 && i < count)
            (static_cast<C&>(prop).*set)(static_cast<E>(i));
    };
    return p;
}

inline TPublishedProp WithDefault(TPublishedProp p, int64_t value)
{
    p.Default = value;
    return p;
}

inline TPublishedProp WithItems(TPublishedProp p, const QStringList& items)
{
    p.Items = items;
    return p;
}

// Used as WithStored<TMyProp>(entry, [](const TMyProp& p) { return ...; }).
template <class C, class F>
TPublishedProp WithStored(TPublishedProp p, F stored)
{
    p.Stored = [stored](const TCustomProp& prop) { return stored(static_cast<const C&>(prop)); };
    return p;
}

} // namespace varnex
