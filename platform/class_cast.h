#pragma once

// The object as a class of its class chain (VARNEX_CLASS), without a
// dynamic_cast, for code that asks it of many objects: the scheme's
// calculation asks every object of the document what it is at every run
// (element, line, short-circuit point, the property a link belongs to). A
// dynamic_cast walks the whole hierarchy and compares type names; the class
// chain is a walk of a few pointers. T must declare its class with
// VARNEX_CLASS (or VARNEX_FLEX_CONTROL): a class without a declaration of its
// own shares its parent's and is not to be asked for.

#include "platform/object.h"

namespace varnex {

// The object as a T when its class is T or descends from it, else none.
template <class T>
T* ClassCast(TObject* object)
{
    return object && object->InheritsFrom(T::StaticClass()) ? static_cast<T*>(object) : nullptr;
}

} // namespace varnex
