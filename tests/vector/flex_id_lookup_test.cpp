// Finding objects by their IDs while the IDs change: after every step of a
// document's editing the panel finds exactly what a walk of the document
// finds, in the whole document and below a given object.

#include "tests/vector/flex_test_util.h"

#include "vector/flex_group.h"

#include <functional>

namespace varnex {
namespace {

using test::FlexPanelTest;

// The object of the ID that a walk of the trees the panel holds finds (below
// inControl with one).
TFlexControl* WalkFind(TFlexPanel& panel, uint32_t id, TFlexControl* inControl = nullptr)
{
    if (id == 0)
        return nullptr;
    std::vector<TFlexControl*> roots;
    if (inControl) {
        roots.push_back(inControl);
    } else {
        roots = {panel.Schemes(), panel.Layers()};
        roots.insert(roots.end(), panel.RootControls().begin(), panel.RootControls().end());
    }
    for (TFlexControl* root : roots) {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
            if (c->IDProp && c->GetID() == id)
                return c;
    }
    return nullptr;
}

class IdLookupTest : public FlexPanelTest {
protected:
    void SetUp() override
    {
        Panel.History()->SetActive(true);
        for (int i = 0; i < 40; ++i)
            Boxes.push_back(NewObject(nullptr, {i * 1000, 0, i * 1000 + 800, 800}));
    }
    uint32_t MaxId()
    {
        uint32_t max = 0;
        TPassControlRec rec;
        for (TFlexControl* root :
            {static_cast<TFlexControl*>(Panel.Schemes()), static_cast<TFlexControl*>(Panel.Layers())})
            for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
                max = std::max(max, c->IDProp ? c->GetID() : 0u);
        return max;
    }
    // Every ID up to a few past the highest, in the document and below each
    // of some objects.
    void CheckLookups(const char* step)
    {
        SCOPED_TRACE(step);
        std::vector<TFlexControl*> scopes{Panel.Layers(), Panel.ActiveScheme()};
        for (TFlexControl* c : Panel.ActiveScheme()->Children())
            if (c->GetChildCount() > 0)
                scopes.push_back(c);
        const uint32_t max = MaxId() + 3;
        for (uint32_t id = 0; id <= max; ++id) {
            ASSERT_EQ(Panel.FindControlByID(id), WalkFind(Panel, id)) << "ID " << id;
            for (TFlexControl* scope : scopes) {
                ASSERT_EQ(Panel.FindControlByID(id, scope), WalkFind(Panel, id, scope)) << "ID " << id;
                ASSERT_EQ(scope->FindByID(id), WalkFind(Panel, id, scope)) << "ID " << id;
            }
        }
    }
    void SelectBoxes(int from, int to)
    {
        Panel.UnselectAll();
        for (TFlexControl* c : Panel.ActiveScheme()->Children())
            if (const int i = c->GetLeft() / 1000; i >= from && i < to)
                Panel.Select(c);
    }
    std::vector<TFlexControl*> Boxes;
};

TEST_F(IdLookupTest, ThePanelFindsWhatAWalkFindsAfterEveryStep)
{
    struct TStep {
        const char* What;
        std::function<void()> Do;
    };
    const std::vector<TStep> steps{
        {"made", [] {}},
        {"an ID changed to a free one", [&] { Boxes[3]->SetID(500); }},
        {"an ID changed to a taken one (refused)", [&] { Boxes[4]->SetID(Boxes[5]->GetID()); }},
        {"an ID cleared", [&] { Boxes[6]->SetID(0); }},
        {"an ID given again", [&] { Boxes[6]->SetID(Boxes[3]->GetID() + 1); }},
        {"the freed ID taken by another", [&] { Boxes[7]->SetID(500 - 0); }},
        {"grouped",
            [&] {
                SelectBoxes(10, 20);
                ASSERT_NE(Panel.Group(), nullptr);
            }},
        {"a member's ID changed", [&] { Boxes[12]->SetID(900); }},
        {"deleted",
            [&] {
                SelectBoxes(20, 30);
                Panel.DeleteSelected();
            }},
        {"the deletion undone", [&] { ASSERT_TRUE(Panel.History()->Undo()); }},
        {"the deletion redone", [&] { ASSERT_TRUE(Panel.History()->Redo()); }},
        {"undone again", [&] { ASSERT_TRUE(Panel.History()->Undo()); }},
        {"ungrouped",
            [&] {
                Panel.UnselectAll();
                for (TFlexControl* c : Panel.ActiveScheme()->Children())
                    if (c->GetChildCount() > 0)
                        Panel.Select(c);
                Panel.Ungroup();
            }},
        {"the ungrouping undone", [&] { ASSERT_TRUE(Panel.History()->Undo()); }},
        {"copied and pasted (the copies take new IDs)",
            [&] {
                SelectBoxes(0, 40);
                ASSERT_TRUE(Panel.CopyToClipboard());
                ASSERT_TRUE(Panel.PasteFromClipboard());
            }},
        {"the paste undone", [&] { ASSERT_TRUE(Panel.History()->Undo()); }},
        {"saved and loaded again", [&] { test::LoadDocumentBytes(Panel, test::SaveDocumentBytes(Panel, false)); }},
        {"everything deleted",
            [&] {
                SelectBoxes(-1000, 1000);
                Panel.DeleteSelected();
            }},
    };
    for (const TStep& step : steps) {
        step.Do();
        CheckLookups(step.What);
        if (HasFatalFailure())
            return;
    }
}

// An object that leaves its panel for another is found in the other alone,
// under the ID it holds there.
TEST_F(IdLookupTest, AnObjectMovedToAnotherPanelIsFoundThereAlone)
{
    test::TTestDocument other;
    TFlexControl* moved = Boxes[2];
    const uint32_t id = moved->GetID();
    other.NewObject(); // takes the ID the moved object comes with
    moved->SetParent(other.Scheme());
    ASSERT_EQ(moved->Owner(), &other.Panel);
    EXPECT_EQ(Panel.FindControlByID(id), nullptr);
    EXPECT_EQ(other.Panel.FindControlByID(moved->GetID()), moved);
    EXPECT_EQ(other.Panel.FindControlByID(moved->GetID()), WalkFind(other.Panel, moved->GetID()));
    CheckLookups("after the move");
}

} // namespace
} // namespace varnex
