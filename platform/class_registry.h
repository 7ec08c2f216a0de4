#pragma once

// The class registry: classes found by their stored class name, created by a
// factory of their family, and asked class-level questions, without an object.
// History actions, property edit forms, controls, shapes, elements and formats
// all register here.
//
// Registration is explicit: each library has a function that registers its
// classes (RegisterVectorClasses() ...), called once at start-up. Registering a
// class again is harmless.
//
//     TRegisteredClass& c = ClassRegistry().Register(TMyShape::StaticClass());
//     c.SetFactory<TShapeBase, TOwner*>([](TOwner* o) { return std::make_unique<TMyShape>(o); });
//     ...
//     if (const TRegisteredClass* found = ClassRegistry().FindByName("TMyShape"))
//         std::unique_ptr<TShapeBase> shape = found->Create<TShapeBase, TOwner*>(owner);

#include "platform/object.h"

#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varnex {

// A factory of one family of classes: makes an object from the family's
// constructor arguments.
template <class TBase, class... TArgs>
using TClassFactory = std::function<std::unique_ptr<TBase>(TArgs...)>;

// One registered class: its run-time class, stored name, parent, factories and
// class-level data (one value per type: a family's class functions, an edit
// form). A value that is set again is replaced in place, so a pointer to it
// stays valid for the life of the program.
class TRegisteredClass {
public:
    TRegisteredClass(TClass cls, QString name) : FClass(cls), FName(std::move(name)) {}
    TRegisteredClass(const TRegisteredClass&) = delete;
    TRegisteredClass& operator=(const TRegisteredClass&) = delete;

    TClass Class() const { return FClass; }
    // The name under which streams store the class.
    const QString& Name() const { return FName; }
    // The run-time parent class (registered or not).
    TClass ParentClass() const { return FClass->Parent; }
    bool InheritsFrom(TClass base) const { return ClassInheritsFrom(FClass, base); }

    template <class T>
    T& SetData(T value)
    {
        if (T* slot = MutableData<T>()) {
            *slot = std::move(value);
            return *slot;
        }
        auto slot = std::make_unique<TSlot<T>>(std::move(value));
        T& result = slot->Value;
        FData.push_back({std::type_index(typeid(T)), std::move(slot)});
        return result;
    }
    template <class T>
    const T* Data() const
    {
        for (const auto& [type, slot] : FData)
            if (type == std::type_index(typeid(T)))
                return &static_cast<const TSlot<T>*>(slot.get())->Value;
        return nullptr;
    }

    // Replaces the class's factory of the family (TBase, TArgs...).
    template <class TBase, class... TArgs>
    void SetFactory(std::type_identity_t<TClassFactory<TBase, TArgs...>> factory)
    {
        SetData(std::move(factory));
    }
    // An object of this class from the family's arguments; none when the class
    // has no factory of that family.
    template <class TBase, class... TArgs>
    std::unique_ptr<TBase> Create(TArgs... args) const
    {
        const auto* factory = Data<TClassFactory<TBase, TArgs...>>();
        if (!factory || !*factory)
            return nullptr;
        return (*factory)(std::forward<TArgs>(args)...);
    }

private:
    struct TSlotBase {
        virtual ~TSlotBase() = default;
    };
    template <class T>
    struct TSlot : TSlotBase {
        explicit TSlot(T value) : Value(std::move(value)) {}
        T Value;
    };
    template <class T>
    T* MutableData()
    {
        return const_cast<T*>(std::as_const(*this).Data<T>());
    }

    TClass FClass;
    QString FName;
    std::vector<std::pair<std::type_index, std::unique_ptr<TSlotBase>>> FData;
};

class TClassRegistry {
public:
    TClassRegistry() = default;
    TClassRegistry(const TClassRegistry&) = delete;
    TClassRegistry& operator=(const TClassRegistry&) = delete;

    // Registers cls under name (its class name when empty) and returns its entry;
    // a class registered before keeps its entry. A name taken by another class
    // (letter case ignored) raises EFilerError "A class named %s already exists".
    TRegisteredClass& Register(TClass cls, const QString& name = QString());
    template <class T>
    TRegisteredClass& Register(const QString& name = QString())
    {
        return Register(T::StaticClass(), name);
    }

    const TRegisteredClass* Find(TClass cls) const;
    // By stored name, letter case ignored.
    const TRegisteredClass* FindByName(const QString& name) const;
    // The same, only among classes that descend from base (or are base).
    const TRegisteredClass* FindByName(const QString& name, TClass base) const;
    // The nearest registered ancestor of a registered class.
    const TRegisteredClass* FindParent(const TRegisteredClass& entry) const;
    // The registered classes that descend from base (or are base), in the order
    // they were registered.
    std::vector<const TRegisteredClass*> ClassesOf(TClass base) const;
    int Count() const { return static_cast<int>(FClasses.size()); }

    // Every entry, for a family that changes its data on all its classes. f may
    // register classes; those are walked too.
    template <class F>
    void ForEach(F&& f)
    {
        for (size_t i = 0; i < FClasses.size(); ++i)
            f(*FClasses[i]);
    }

private:
    std::vector<std::unique_ptr<TRegisteredClass>> FClasses;
    // Class look-ups happen for every property made: kept by hash.
    std::unordered_map<TClass, TRegisteredClass*> FByClass;
};

// The program's registry.
TClassRegistry& ClassRegistry();

} // namespace varnex
