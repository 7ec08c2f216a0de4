// Document objects against the smallest owner: no editor panel, only a
// history, the ID pool and the objects without a parent.

#include "tests/support/vector/small_owner.h"

#include "platform/live_guard.h"
#include "vector/flex_group.h"

#include <gtest/gtest.h>

namespace varnex {
namespace {

using test::TSmallOwner;

// Builds document objects under TSmallOwner, which has no editor panel, and checks three things:
// creation gives distinct nonzero IDs, a default name and a creation notice; each edit adds
// exactly one history step; and undo and redo step back and forth through the recorded states.
// TOwnedBox is the plain object under test. TBoxState captures rect, name and ID, so the states of
// several objects compare in one expectation and print readably through PrintTo. The second test
// checks that moving a group carries its members within one history step.
class TOwnedBox : public TFlexControl {
    VARNEX_FLEX_CONTROL(TOwnedBox, TFlexControl)
protected:
    using TFlexControl::TFlexControl;
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

struct TBoxState {
    TRect Doc;
    QString Name;
    uint32_t ID;
    friend bool operator==(const TBoxState&, const TBoxState&) = default;
};

// Google Test calls this overload to print a TBoxState in failure messages, as
// (left,top,right,bottom name #id).
void PrintTo(const TBoxState& s, std::ostream* os)
{
    *os << "(" << s.Doc.Left << "," << s.Doc.Top << "," << s.Doc.Right << "," << s.Doc.Bottom << " "
        << s.Name.toStdString() << " #" << s.ID << ")";
}

TBoxState StateOf(TFlexControl* c) { return {c->GetDocRect(), c->GetName(), c->GetID()}; }

TEST(FlexControlOwnerTest, ObjectsAreMadeEditedAndUndoneWithoutAPanel)
{
    TSmallOwner owner;
    auto* a = TOwnedBox::Create(&owner, nullptr, nullptr);
    auto* b = TOwnedBox::Create(&owner, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Owner(), &owner);
    // Objects made without a parent are the owner's root objects, listed in creation order.
    EXPECT_EQ(owner.RootControls(), (std::vector<TFlexControl*>{a, b}));
    EXPECT_NE(a->GetID(), 0u);
    EXPECT_NE(a->GetID(), b->GetID());
    EXPECT_EQ(owner.FindControlByID(b->GetID()), b);
    // The default name is the class name without its leading T.
    EXPECT_EQ(a->GetName(), "OwnedBox");
    EXPECT_EQ(owner.Notices.back(), std::make_pair(static_cast<TFlexControl*>(b), fnCreated));
    a->SetDocRect({0, 0, 10000, 10000});
    b->SetDocRect({20000, 0, 30000, 10000});
    // The history starts with the edits.
    owner.History()->Clear();
    // Notices are cleared so that the search after the edits finds only the notices those edits
    // sent.
    owner.Notices.clear();

    const std::vector<TBoxState> made{StateOf(a), StateOf(b)};
    struct TEdit {
        const char* What;
        std::function<void()> Do;
    };
    const std::vector<TEdit> edits{
        {"move", [&] { a->SetLeft(5000); }},
        {"size", [&] { a->SetWidth(20000); }},
        {"rect",
            [&] {
                b->SetDocRect({1000, 2000, 31000, 42000});
            }},
        {"name", [&] { b->SetName("Second"); }},
    };
    // after[0] is the state before any edit and after[i + 1] the state after edit i, so undoing
    // edit i must bring back after[i].
    std::vector<std::vector<TBoxState>> after{made};
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.What);
        const int steps = owner.History()->GetActionCount();
        edit.Do();
        EXPECT_EQ(owner.History()->GetActionCount(), steps + 1);
        after.push_back({StateOf(a), StateOf(b)});
        // Every edit must change some state; an edit that changed nothing would let its undo and
        // redo checks pass trivially.
        EXPECT_NE(after.back(), after[after.size() - 2]);
    }
    // SetLeft(5000) moves {0,0,10000,10000} to {5000,0,15000,10000} and keeps the width;
    // SetWidth(20000) then keeps the left edge, giving a right edge of 25000.
    EXPECT_EQ(a->GetDocRect(), (TRect{5000, 0, 25000, 10000}));
    EXPECT_NE(
        std::find(owner.Notices.begin(), owner.Notices.end(), std::make_pair(static_cast<TFlexControl*>(a), fnRect)),
        owner.Notices.end());

    // Counts down from the last edit to the first; the post-decrement test stops at zero without
    // wrapping the unsigned index.
    for (size_t i = edits.size(); i-- > 0;) {
        ASSERT_TRUE(owner.History()->Undo());
        EXPECT_EQ((std::vector<TBoxState>{StateOf(a), StateOf(b)}), after[i]) << "undo of " << edits[i].What;
    }
    // Every recorded step has been undone, so no further undo is possible.
    EXPECT_FALSE(owner.History()->Undo());
    for (size_t i = 0; i < edits.size(); ++i) {
        ASSERT_TRUE(owner.History()->Redo());
        EXPECT_EQ((std::vector<TBoxState>{StateOf(a), StateOf(b)}), after[i + 1]) << "redo of " << edits[i].What;
    }

    // A taken ID is refused and the object keeps its own.
    const uint32_t ownId = a->GetID();
    a->SetID(b->GetID());
    EXPECT_EQ(a->GetID(), ownId);
}

TEST(FlexControlOwnerTest, AGroupMovedWithItsMembersIsOneStepBack)
{
    TSmallOwner owner;
    auto* group = TFlexGroup::Create(&owner, nullptr, nullptr);
    auto* left = TOwnedBox::Create(&owner, group, nullptr);
    auto* right = TOwnedBox::Create(&owner, group, nullptr);
    left->SetDocRect({0, 0, 10000, 10000});
    right->SetDocRect({30000, 5000, 40000, 25000});
    // The group's rect is the union of its members' rects: left 0 and top 0 from the first, right
    // 40000 and bottom 25000 from the second.
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 40000, 25000}));
    // Only the group is a root object, yet the owner still finds a member by its ID.
    EXPECT_EQ(owner.RootControls(), (std::vector<TFlexControl*>{group}));
    EXPECT_EQ(owner.FindControlByID(right->GetID()), right);
    owner.History()->Clear();

    // The size is unchanged and the offset is (100000, 100000), so right moves from
    // {30000,5000,40000,25000} to {130000,105000,140000,125000}.
    group->SetDocRect({100000, 100000, 140000, 125000});
    EXPECT_EQ(right->GetDocRect(), (TRect{130000, 105000, 140000, 125000}));
    // The group and member changes form one step, so a single undo restores all three rects.
    EXPECT_EQ(owner.History()->GetActionCount(), 1);

    ASSERT_TRUE(owner.History()->Undo());
    EXPECT_EQ(group->GetDocRect(), (TRect{0, 0, 40000, 25000}));
    EXPECT_EQ(left->GetDocRect(), (TRect{0, 0, 10000, 10000}));
    EXPECT_EQ(right->GetDocRect(), (TRect{30000, 5000, 40000, 25000}));
    ASSERT_TRUE(owner.History()->Redo());
    EXPECT_EQ(right->GetDocRect(), (TRect{130000, 105000, 140000, 125000}));
}

} // namespace
} // namespace varnex
