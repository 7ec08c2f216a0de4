#include "platform/class_registry.h"
#include "platform/exceptions.h"
#include "registry_probe.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

class TShapeA : public TObject {
    VARNEX_CLASS(TShapeA, TObject)
};
class TShapeB : public TShapeA {
    VARNEX_CLASS(TShapeB, TShapeA)
public:
    explicit TShapeB(int size = 0) : Size(size) {}
    int Size;
};
class TShapeC : public TShapeB {
    VARNEX_CLASS(TShapeC, TShapeB)
};
class TOther : public TObject {
    VARNEX_CLASS(TOther, TObject)
};

struct TShapeFunctions {
    int (*DefaultSize)();
};

} // namespace

// The probe's class lives in a static library and nothing names it but its
// registration function: it is found by its stored name and made by its
// factory once that function has run; running it again changes nothing.
TEST(ClassRegistry, ClassOnlyReachedThroughItsLibraryFunctionIsFound)
{
    RegisterProbeClasses();
    const int count = ClassRegistry().Count();
    RegisterProbeClasses();
    EXPECT_EQ(ClassRegistry().Count(), count);

    const TRegisteredClass* probe = ClassRegistry().FindByName("tunreferencedprobe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Name(), "TUnreferencedProbe");
    EXPECT_TRUE(probe->InheritsFrom(TProbeBase::StaticClass()));
    EXPECT_EQ(probe->ParentClass(), TProbeBase::StaticClass());
    std::unique_ptr<TProbeBase> made = probe->Create<TProbeBase, int>(42);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->ClassName(), "TUnreferencedProbe");
    EXPECT_EQ(made->Answer(), 42);
    EXPECT_EQ((probe->Create<TProbeBase, double>(1.0)), nullptr); // no factory of that family
}

TEST(ClassRegistry, RegistrationIsIdempotentAndNamesAreUnique)
{
    TClassRegistry registry;
    TRegisteredClass& a = registry.Register<TShapeA>();
    a.SetData(TShapeFunctions{[] { return 7; }});
    EXPECT_EQ(&registry.Register<TShapeA>(), &a); // again: the same entry, data kept
    ASSERT_NE(a.Data<TShapeFunctions>(), nullptr);
    EXPECT_EQ(a.Data<TShapeFunctions>()->DefaultSize(), 7);
    EXPECT_EQ(registry.Count(), 1);

    // A stored name of its own; another class may not take a name in use.
    registry.Register<TShapeB>("Rect");
    EXPECT_EQ(registry.FindByName("RECT")->Class(), TShapeB::StaticClass());
    EXPECT_EQ(registry.FindByName("TShapeB"), nullptr);
    try {
        registry.Register<TOther>("rect");
        ADD_FAILURE() << "a taken name was accepted";
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Message(), "A class named rect already exists");
    }
    EXPECT_THROW(registry.Register<TOther>("TShapeA"), EFilerError);
    EXPECT_EQ(registry.Count(), 2);
}

TEST(ClassRegistry, ParentsFamiliesAndData)
{
    TClassRegistry registry;
    registry.Register<TShapeA>();
    TRegisteredClass& c = registry.Register<TShapeC>(); // its parent TShapeB is not registered
    registry.Register<TOther>();
    EXPECT_EQ(registry.FindParent(c), registry.Find(TShapeA::StaticClass()));
    EXPECT_EQ(registry.FindParent(*registry.Find(TShapeA::StaticClass())), nullptr);

    EXPECT_EQ(registry.FindByName("TShapeC", TShapeA::StaticClass()), &c);
    EXPECT_EQ(registry.FindByName("TOther", TShapeA::StaticClass()), nullptr);
    const auto shapes = registry.ClassesOf(TShapeA::StaticClass());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1], &c);

    // Data set again is replaced where it stands, so a kept address stays good.
    const TShapeFunctions& kept = c.SetData(TShapeFunctions{[] { return 1; }});
    c.SetData(TShapeFunctions{[] { return 2; }});
    EXPECT_EQ(&kept, c.Data<TShapeFunctions>());
    EXPECT_EQ(kept.DefaultSize(), 2);
    EXPECT_EQ(c.Data<int>(), nullptr);

    c.SetFactory<TShapeA, int>([](int size) { return std::make_unique<TShapeB>(size); });
    auto made = c.Create<TShapeA, int>(5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<TShapeB&>(*made).Size, 5);
}

// A family function run over every class may register further classes (a
// class that brings its helpers along): the walk goes on over a list that
// grows, and reaches the new classes too.
TEST(ClassRegistry, WalkThatRegistersClassesOnTheWay)
{
    TClassRegistry registry;
    registry.Register<TShapeA>();
    registry.Register<TOther>();
    QStringList seen;
    registry.ForEach([&](TRegisteredClass& entry) {
        seen << entry.Name();
        if (entry.Class() == TShapeA::StaticClass()) {
            registry.Register<TShapeB>();
            registry.Register<TShapeC>();
        }
    });
    EXPECT_EQ(seen.join(','), "TShapeA,TOther,TShapeB,TShapeC");
}
