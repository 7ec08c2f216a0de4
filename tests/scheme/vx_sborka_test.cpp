// Assembly of equal elements in a row, joined by lines: one step of the history.

#include "drawn_scheme.h"

#include "scheme/vx_linked.h"
#include "scheme/vx_palette_switching.h"
#include "vector/flex_filer.h"
#include "vector/flex_history.h"
#include "platform/streams.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// An element that can be assembled, joined by cables.
class TTestAssembled : public TVxElementBase {
    VARNEX_VX_ELEMENT(TTestAssembled, TVxElementBase)
public:
    static QString ClassCaption() { return QStringLiteral("Сборка"); }
    // Copies are joined by lines of this class, which is why the test below sorts the children
    // into TTestAssembled and TVxCable.
    TFlexControlClass GetSborkaLineClass() override { return ControlClassOf<TVxCable>(); }

protected:
    using TVxElementBase::TVxElementBase;
    void InitControl() override
    {
        // With a width of 20000 and a gap of 4000, neighbouring copies lie 24000 apart, as the
        // test expects.
        WidthProp->SetValue(20000);
        HeightProp->SetValue(10000);
        TVxElementBase::InitControl();
    }
};

// Only the first scheme's children are looked at; all elements, lines, points and labels in these
// tests are placed there.
std::vector<TFlexControl*> ChildrenOf(TDrawnScheme& s) { return s.Panel.Schemes()->GetScheme(0)->Children(); }

TEST(Sborka, RowOfCopiesJoinedByLinesInOneStep)
{
    // The test class is registered before anything of it is placed, and it stays registered for
    // both directions of the loop.
    RegisterControlClass(ControlClassOf<TTestAssembled>());
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        TDrawnScheme s;
        auto* first = s.Place<TTestAssembled>("A", 100000, 50000);
        // The count before the assembly: the whole assembly must add exactly one step to it.
        const int steps = s.Panel.History()->GetActionCount();
        // Three is the total count including the first element, since three elements and two lines
        // are expected afterwards.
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
        // For example, to the right the lefts are 100000, 124000 and 148000; to the left they are
        // 100000, 76000 and 52000, in child order.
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
        // The assembly leaves nothing selected.
        EXPECT_EQ(s.Panel.GetSelectedCount(), 0);
        EXPECT_EQ(s.Panel.History()->GetActionCount(), steps + 1);
        // One undo takes back both copies and both lines, leaving only A.
        ASSERT_TRUE(s.Panel.History()->Undo());
        EXPECT_EQ(ChildrenOf(s).size(), 1u);
    }
}

TEST(Sborka, ClassesThatCannotBeAssembledRefuse)
{
    TDrawnScheme s;
    auto* g = s.Place<TVxSource>("G", 0, 0);
    auto* m = s.Place<TVxCabelMufta>("M", 100000, 0);
    // Neither a source nor a coupling makes copies, so the scheme keeps its two children.
    g->MakeSborka(3, 4000, true);
    m->MakeSborka(3, 4000, true);
    EXPECT_EQ(ChildrenOf(s).size(), 2u);
}

// What the copies carry: each its own label and short-circuit point, linked
// to it; the points stay points the user can pick, the labels stay labels
// that cannot be picked; undo takes the whole assembly in one step, redo and
// a save and load bring it back as it was.
TEST(Sborka, CopiesCarryTheirOwnLabelsAndPointsThroughUndoRedoAndALoad)
{
    TDrawnScheme s;
    auto* first = s.Place<TVxFider>("QF1", 100000, 50000);
    TVxPointKZ* point = first->AddPointKZ();
    ASSERT_NE(point, nullptr);
    first->TypeProp->SetValue(QStringLiteral("АФВ-2"));
    // The label of the type property becomes one of the labels each copy must carry.
    ASSERT_NE(CreateLabelText(first, first->TypeProp, 4000, nullptr, false, true, false, true), nullptr);
    const auto count = [&](auto predicate) {
        int n = 0;
        for (TFlexControl* c : ChildrenOf(s))
            n += predicate(c) ? 1 : 0;
        return n;
    };
    const auto isLabel = [](TFlexControl* c) { return dynamic_cast<TVxLabelText*>(c) != nullptr; };
    const auto isFeeder = [](TFlexControl* c) { return dynamic_cast<TVxFider*>(c) != nullptr; };
    // Labels are counted before the assembly, because every copy is expected to carry this same
    // number.
    const int labels = count(isLabel);
    ASSERT_GE(labels, 1);
    ASSERT_TRUE(point->GetSelectable());
    const size_t before = ChildrenOf(s).size();
    const int steps = s.Panel.History()->GetActionCount();

    first->MakeSborka(3, 4000, true);
    // The same checks are run on the scheme just made, on the scheme after redo, and on a scheme
    // loaded from the saved bytes.
    const auto check = [&](TFlexPanel& panel, const char* when) {
        SCOPED_TRACE(when);
        const std::vector<TFlexControl*> children = panel.Schemes()->GetScheme(0)->Children();
        int feeders = 0, points = 0, texts = 0;
        for (TFlexControl* c : children) {
            if (isFeeder(c))
                ++feeders;
            if (auto* p = dynamic_cast<TVxPointKZ*>(c)) {
                ++points;
                EXPECT_TRUE(p->GetSelectable()) << "a point stays a point the user can pick";
                EXPECT_TRUE(isFeeder(p->OwnerControl()));
            }
            if (auto* l = dynamic_cast<TVxLabelText*>(c)) {
                ++texts;
                EXPECT_FALSE(l->GetSelectable());
                EXPECT_TRUE(isFeeder(l->LinkProp->LinkedControl()));
            }
        }
        EXPECT_EQ(feeders, 3);
        EXPECT_EQ(points, 3);
        // For example, with one label this expects three labels in total, one per feeder.
        EXPECT_EQ(texts, 3 * labels);
        // Each feeder has its own point and labels.
        for (TFlexControl* c : children)
            if (isFeeder(c)) {
                std::vector<TFlexControl*> linked;
                GetLinkedLabelsAndPointsKZ(c, linked);
                // Each feeder links its own point plus its own labels, so with one label this is
                // two.
                EXPECT_EQ(static_cast<int>(linked.size()), 1 + labels) << c->GetName().toStdString();
            }
    };
    check(s.Panel, "made");
    EXPECT_EQ(s.Panel.History()->GetActionCount(), steps + 1);
    ASSERT_TRUE(s.Panel.History()->Undo());
    EXPECT_EQ(ChildrenOf(s).size(), before);
    // Undo must leave the original element's point pickable, not only the copies' points.
    EXPECT_TRUE(point->GetSelectable()) << "the element's own point after the undo";
    ASSERT_TRUE(s.Panel.History()->Redo());
    check(s.Panel, "redone");

    TMemoryStream stream;
    {
        auto filer = s.Panel.CreateFiler(stream, ppSave, false);
        s.Panel.SaveToFiler(*filer, false);
    }
    TDrawnScheme loaded;
    TMemoryStream in;
    // The saved bytes are copied into a fresh stream, and a second, empty scheme loads from it.
    in.LoadFromBytes(stream.ToByteArray());
    auto filer = loaded.Panel.CreateFiler(in, ppLoad, false);
    loaded.Panel.LoadFromFiler(*filer, 0);
    check(loaded.Panel, "loaded");
}

} // namespace
