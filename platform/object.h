#pragma once

namespace varnex {

// Run-time class description: a name and the parent class. Classes that must be
// found or tested by class (registries, class tests) declare one with VARNEX_CLASS.
struct TClassInfo {
    const char* ClassName;
    const TClassInfo* Parent;

    // True when this class is base or descends from it.
    bool InheritsFrom(const TClassInfo* base) const
    {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c == base)
                return true;
        return false;
    }
};

using TClass = const TClassInfo*;

// Root of the classes that are handled by class reference or kept as the object
// of a string list entry.
class TObject {
public:
    virtual ~TObject() = default;
    static TClass StaticClass()
    {
        static const TClassInfo info{"TObject", nullptr};
        return &info;
    }
    virtual TClass ClassType() const { return StaticClass(); }
    const char* ClassName() const { return ClassType()->ClassName; }
    bool InheritsFrom(TClass base) const { return ClassType()->InheritsFrom(base); }
};

// The class is base or descends from it; false for no class.
inline bool ClassInheritsFrom(TClass cls, TClass base) { return cls && base && cls->InheritsFrom(base); }

// Declares StaticClass()/ClassType() for a class derived (directly) from Parent.
#define VARNEX_CLASS(Name, Parent)                                                                                     \
public:                                                                                                                \
    static ::varnex::TClass StaticClass()                                                                              \
    {                                                                                                                  \
        static const ::varnex::TClassInfo info{#Name, Parent::StaticClass()};                                          \
        return &info;                                                                                                  \
    }                                                                                                                  \
    ::varnex::TClass ClassType() const override { return StaticClass(); }                                              \
                                                                                                                       \
private:

} // namespace varnex
