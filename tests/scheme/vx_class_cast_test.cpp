// The class chain's cast (ClassCast), which the calculation uses instead of
// dynamic_cast, answers as dynamic_cast does for every registered document
// object class: a class whose declared parent differs from its real base
// would make it wrong.

#include "drawn_scheme.h"

#include "platform/class_cast.h"
#include "scheme/vx_control_abstract.h"
#include "scheme/vx_label_text.h"
#include "vector/link_props.h"
#include "vector/value_props.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

template <class T>
void ExpectSameCast(TObject* object, int& found)
{
    T* cast = ClassCast<T>(object);
    EXPECT_EQ(cast, dynamic_cast<T*>(object)) << object->ClassName() << " as " << T::StaticClass()->ClassName;
    found += cast != nullptr;
}

TEST(ClassCast, AnswersAsDynamicCastForEveryRegisteredClass)
{
    int made = 0, found = 0;
    for (TFlexControlClass cls : FlexControlClasses()) {
        SCOPED_TRACE(cls->ClassName());
        TDrawnScheme s;
        TFlexControl* c = nullptr;
        try {
            c = s.Panel.CreateControl(cls, 40000, 40000, false, s.DataLayer());
        } catch (const Exception&) {
            continue;
        }
        if (!c)
            continue;
        ++made;
        ExpectSameCast<TVxElementBase>(c, found);
        ExpectSameCast<TVxLineBase>(c, found);
        ExpectSameCast<TVxPointKZ>(c, found);
        ExpectSameCast<TVxPointKZAbstract>(c, found);
        ExpectSameCast<TVxLinkTextAbstract>(c, found);
        ExpectSameCast<TFlexControl>(c, found);
        for (int i = 0; i < c->Props().Count(); ++i) {
            TCustomProp* prop = c->Props().GetProp(i);
            ExpectSameCast<TCustomProp>(prop, found);
            ExpectSameCast<TIntProp>(prop, found);
            ExpectSameCast<TPhysProp>(prop, found);
            ExpectSameCast<TLinkProp>(prop, found);
            ExpectSameCast<TLinkPointProp>(prop, found);
            ExpectSameCast<TStrProp>(prop, found);
            ExpectSameCast<TTypeProp>(prop, found);
            ExpectSameCast<TFlexControl>(prop, found);
        }
    }
    // The program's classes were all there to ask.
    EXPECT_GT(made, 50);
    EXPECT_GT(found, made);
    EXPECT_EQ(ClassCast<TFlexControl>(nullptr), nullptr);
}

} // namespace
