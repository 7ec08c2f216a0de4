// Scheme elements owned by the smallest owner instead of the editor panel: a
// short-circuit point is made, named from the prefix list, placed at its
// terminal and undone as with the panel (the small owner makes no objects
// from stored blocks, so what a redo would make again is left out); an assembly is made through the
// scheme side of the owner (IVxSchemeOwner) when it has one, and refused,
// with nothing made, when it has none.

#include "scheme/vx_cable.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_option.h"
#include "scheme/vx_scheme_owner.h"
#include "tests/support/scheme/options_reset.h"
#include "tests/support/vector/small_owner.h"
#include "vector/flex_history.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varnex;
using namespace varnex::test;

namespace {

// An element with one input and one output, assembled with cables.
class TSmallOwnedElement : public TVxElementBase {
    VARNEX_VX_ELEMENT(TSmallOwnedElement, TVxElementBase)
public:
    static QString ClassCaption() { return QStringLiteral("Сборка"); }
    TFlexControlClass GetSborkaLineClass() override { return ControlClassOf<TVxCable>(); }

protected:
    using TVxElementBase::TVxElementBase;
    void InitControl() override
    {
        WidthProp->SetValue(20000);
        HeightProp->SetValue(10000);
        TVxElementBase::InitControl();
        Ports = 0x10001;
    }
};

// A small owner with a scheme side: copies by class and place, a point's
// copy taken over by the copy of its element; it keeps what it was asked.
class TSmallSchemeOwner : public TSmallOwner, public IVxSchemeOwner {
public:
    struct TCall {
        std::vector<TFlexControl*> Originals;
        std::vector<TFlexControl*> Copies;
        int32_t Dx;
        int32_t Dy;
        int BatchDepth;
    };
    std::vector<TCall> Calls;
    int Batches = 0;
    int BatchDepth = 0;

    std::vector<TFlexControl*> DuplicateControls(
        const std::vector<TFlexControl*>& controls, int32_t dx, int32_t dy) override
    {
        std::vector<TFlexControl*> copies;
        TFlexControl* element = nullptr;
        for (TFlexControl* c : controls) {
            TFlexControl* copy = CreateControl(c->ControlClass(), this, c->Parent(), c->Layer());
            const TRect r = c->GetDocRect();
            copy->SetDocRect({r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
            if (dynamic_cast<TVxElementBase*>(copy))
                element = copy;
            else if (auto* point = dynamic_cast<TVxPointKZ*>(copy)) {
                point->OwnerProp->SetOwnerControl(element);
                point->PlaceProp->SetPlace(static_cast<TVxPointKZ*>(c)->PlaceProp->GetValue());
            }
            copies.push_back(copy);
        }
        Calls.push_back({controls, copies, dx, dy, BatchDepth});
        return copies;
    }
    void BeginBatchEdit() override
    {
        ++Batches;
        ++BatchDepth;
    }
    void EndBatchEdit() override { --BatchDepth; }
};

class SchemeSmallOwnerTest : public ::testing::Test {
protected:
    SchemeSmallOwnerTest()
    {
        RegisterSchemeElementClasses();
        RegisterControlClass(ControlClassOf<TSmallOwnedElement>());
        DesignationPrefixes.SetValues(QStringLiteral("Точка КЗ"), QStringLiteral("K"));
    }
    template <class TOwner>
    TSmallOwnedElement* NewElement(TOwner& owner, int32_t left, int32_t top)
    {
        auto* e = TSmallOwnedElement::Create(&owner, nullptr, nullptr);
        e->SetLeft(left);
        e->SetTop(top);
        return e;
    }
    TOptionsReset Options;
};

TEST_F(SchemeSmallOwnerTest, ShortCircuitPointsAreMadeNamedAndUndoneAsWithThePanel)
{
    TSmallOwner owner;
    TSmallOwnedElement* e = NewElement(owner, 100000, 100000);
    const int steps = owner.History()->GetActionCount();
    const struct {
        int32_t Place;
        const char* Name;
        TPoint Offset;
    } expected[] = {{1, "K-1", {21000, -40000}}, {0x10000, "K-2", {21000, 15000}}};
    for (const auto& x : expected) {
        SCOPED_TRACE(x.Name);
        TVxPointKZ* p = e->AddPointKZ();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName(), QString::fromUtf8(x.Name));
        EXPECT_EQ(p->PlaceProp->GetValue(), x.Place);
        EXPECT_EQ(p->OwnerControl(), e);
        EXPECT_EQ(p->GetLeft(), 100000 + x.Offset.X);
        EXPECT_EQ(p->GetTop(), 100000 + x.Offset.Y);
    }
    EXPECT_EQ(e->AddPointKZ(), nullptr) << "each terminal has its point";
    // Each point is one step, and goes with it.
    EXPECT_EQ(owner.History()->GetActionCount(), steps + 2);
    std::vector<TFlexControl*> points;
    for (size_t left : {1u, 0u}) {
        ASSERT_TRUE(owner.History()->Undo());
        GetLinkedPointsKZ(e, points);
        EXPECT_EQ(points.size(), left);
    }
    // The first terminal's name is free again.
    TVxPointKZ* again = e->AddPointKZ();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), QStringLiteral("K-1"));
}

TEST_F(SchemeSmallOwnerTest, AnOwnerThatMakesNoCopiesAssemblesNothing)
{
    TSmallOwner owner;
    TSmallOwnedElement* e = NewElement(owner, 100000, 50000);
    ASSERT_NE(e->AddPointKZ(), nullptr);
    const std::vector<TFlexControl*> roots = owner.RootControls();
    const int steps = owner.History()->GetActionCount();
    EXPECT_FALSE(e->MakeSborka(3, 4000, true));
    EXPECT_EQ(owner.RootControls(), roots);
    EXPECT_EQ(owner.History()->GetActionCount(), steps);
}

TEST_F(SchemeSmallOwnerTest, AnAssemblyIsMadeThroughTheOwnersSchemeSide)
{
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        TSmallSchemeOwner owner;
        TSmallOwnedElement* e = NewElement(owner, 100000, 50000);
        TVxPointKZ* point = e->AddPointKZ();
        ASSERT_NE(point, nullptr);
        const std::vector<TFlexControl*> roots = owner.RootControls();
        const int steps = owner.History()->GetActionCount();

        EXPECT_FALSE(e->MakeSborka(1, 4000, right)) << "a row of one is no assembly";
        EXPECT_TRUE(owner.Calls.empty());
        ASSERT_TRUE(e->MakeSborka(3, 4000, right));

        // Each copy is asked for with the element's point, from the copy before.
        ASSERT_EQ(owner.Calls.size(), 2u);
        EXPECT_EQ(owner.Calls[0].Originals, (std::vector<TFlexControl*>{e, point}));
        EXPECT_EQ(owner.Calls[1].Originals, owner.Calls[0].Copies);
        std::vector<TFlexControl*> elements{e};
        for (const auto& call : owner.Calls) {
            EXPECT_EQ(call.Dx, right ? 24000 : -24000);
            EXPECT_EQ(call.Dy, 0);
            EXPECT_EQ(call.BatchDepth, 1) << "inside the owner's batch edit";
            elements.push_back(call.Copies.at(0));
        }
        EXPECT_EQ(owner.Batches, 1);
        EXPECT_EQ(owner.BatchDepth, 0);

        // Lines of the element's class join each copy to the one before.
        std::vector<TVxCable*> lines;
        for (TFlexControl* c : owner.RootControls())
            if (auto* line = dynamic_cast<TVxCable*>(c))
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            auto* from = static_cast<TVxElementBase*>(right ? elements[i] : elements[i + 1]);
            auto* to = static_cast<TVxElementBase*>(right ? elements[i + 1] : elements[i]);
            EXPECT_EQ(lines[i]->LinkAProp->LinkedControl(), from) << i;
            EXPECT_EQ(lines[i]->LinkBProp->LinkedControl(), to) << i;
            EXPECT_EQ(lines[i]->EndPoint(0), from->GetSborkaOutPoint()) << i;
            EXPECT_EQ(lines[i]->EndPoint(1), to->GetSborkaInPoint()) << i;
        }
        // One step, which takes the whole assembly back.
        EXPECT_EQ(owner.History()->GetActionCount(), steps + 1);
        ASSERT_TRUE(owner.History()->Undo());
        EXPECT_EQ(owner.RootControls(), roots);
    }
}

} // namespace
