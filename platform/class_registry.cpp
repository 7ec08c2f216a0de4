/*
 * Keeps every registered class in a vector of owned entries, in registration order, and also in a
 * hash from run-time class to entry. Register fills both, Find reads the hash, and the name
 * look-ups scan the vector. Because each entry is held by its own unique_ptr, a reference that
 * Register returns stays valid after later registrations grow the vector.
 */
#include "platform/class_registry.h"

#include "platform/exceptions.h"

namespace varnex {

TRegisteredClass& TClassRegistry::Register(TClass cls, const QString& name)
{
    if (!cls)
        throw EInvalidOperation(QStringLiteral("No class to register"));
    // Registering the same class again returns its first entry, and the name passed this time is
    // ignored.
    if (const TRegisteredClass* known = Find(cls))
        return const_cast<TRegisteredClass&>(*known);
    const QString stored = name.isEmpty() ? QString::fromLatin1(cls->ClassName) : name;
    // This runs after the class test, so re-registering a class never meets its own name here.
    if (FindByName(stored))
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(stored));
    FClasses.push_back(std::make_unique<TRegisteredClass>(cls, stored));
    FByClass[cls] = FClasses.back().get();
    return *FClasses.back();
}

const TRegisteredClass* TClassRegistry::Find(TClass cls) const
{
    const auto it = FByClass.find(cls);
    return it == FByClass.end() ? nullptr : it->second;
}

const TRegisteredClass* TClassRegistry::FindByName(const QString& name) const
{
    // Case is folded one character at a time, so names of another length never
    // match; the length test spares most of the folding (a document asks once per object).
    for (const auto& c : FClasses)
        if (c->Name().size() == name.size() && c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

const TRegisteredClass* TClassRegistry::FindByName(const QString& name, TClass base) const
{
    const TRegisteredClass* c = FindByName(name);
    return c && c->InheritsFrom(base) ? c : nullptr;
}

const TRegisteredClass* TClassRegistry::FindParent(const TRegisteredClass& entry) const
{
    // Starts at the entry's parent, not the entry itself, and skips unregistered ancestors. For
    // example, with C derived from unregistered B derived from registered A, the parent of C's
    // entry is A's entry.
    for (TClass p = entry.ParentClass(); p; p = p->Parent)
        if (const TRegisteredClass* c = Find(p))
            return c;
    return nullptr;
}

std::vector<const TRegisteredClass*> TClassRegistry::ClassesOf(TClass base) const
{
    std::vector<const TRegisteredClass*> out;
    for (const auto& c : FClasses)
        if (c->InheritsFrom(base))
            out.push_back(c.get());
    return out;
}

TClassRegistry& ClassRegistry()
{
    static TClassRegistry registry;
    return registry;
}

} // namespace varnex
