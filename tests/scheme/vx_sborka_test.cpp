// Assembly of equal elements in a row, joined by lines: one step of the history.

#include "drawn_scheme.h"

#include "vector/flex_history.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// An element that can be assembled, joined by cables.
class TTestAssembled : public TVxElementBase {
    VARNEX_VX_ELEMENT(TTestAssembled, TVxElementBase)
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
    }
};

std::vector<TFlexControl*> ChildrenOf(TDrawnScheme& s)
{
    return s.Panel.Schemes()->GetScheme(0)->Children();
}

TEST(Sborka, RowOfCopiesJoinedByLinesInOneStep)
{
    RegisterControlClass(ControlClassOf<TTestAssembled>());
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        TDrawnScheme s;
        auto* first = s.Place<TTestAssembled>("A", 100000, 50000);
        const int steps = s.Panel.History()->GetActionCount();
        first->MakeSborka(3, 4000, right);
        std::vector<TTestAssembled*> elements;
        std::vector<TVxCable*> lines;
        for (TFlexControl* c : ChildrenOf(s)) {
            if (auto* e = dynamic_cast<TTestAssembled*>(c))
                elements.push_back(e);
            if (auto* l = dynamic_cast<TVxCable*>(c))
                lines.push_back(l);
        }
        ASSERT_EQ(elements.size(), 3u);
        ASSERT_EQ(lines.size(), 2u);
        const int32_t step = right ? 24000 : -24000;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(elements[i]->GetLeft(), 100000 + step * static_cast<int32_t>(i)) << i;
        for (size_t i = 0; i < 2; ++i) {
            // From the out point of the left one to the in point of the right one.
            TVxElementBase* left = right ? elements[i] : elements[i + 1];
            TVxElementBase* rightOne = right ? elements[i + 1] : elements[i];
            EXPECT_EQ(lines[i]->LinkAProp->LinkedControl(), left) << i;
            EXPECT_EQ(lines[i]->LinkBProp->LinkedControl(), rightOne) << i;
            EXPECT_EQ(lines[i]->EndPoint(0), left->GetSborkaOutPoint());
            EXPECT_EQ(lines[i]->EndPoint(1), rightOne->GetSborkaInPoint());
        }
        EXPECT_EQ(s.Panel.GetSelectedCount(), 0);
        EXPECT_EQ(s.Panel.History()->GetActionCount(), steps + 1);
        ASSERT_TRUE(s.Panel.History()->Undo());
        EXPECT_EQ(ChildrenOf(s).size(), 1u);
    }
}

TEST(Sborka, ClassesThatCannotBeAssembledRefuse)
{
    TDrawnScheme s;
    auto* g = s.Place<TVxSource>("G", 0, 0);
    auto* m = s.Place<TVxCabelMufta>("M", 100000, 0);
    g->MakeSborka(3, 4000, true);
    m->MakeSborka(3, 4000, true);
    EXPECT_EQ(ChildrenOf(s).size(), 2u);
}

} // namespace
