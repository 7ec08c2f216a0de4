/*
 * Tests the virtual node and branch records. It checks their start values, and how a new branch
 * enters the Branches lists of its ends and UnlinkVirtBranch takes it out again. It also checks
 * the node store's ownership and its MoveIf transfer to another store, the handles a store gives
 * out, and the flag helpers. Records made by NewVirtNode and NewVirtBranch stay in unique_ptr
 * here, except in the store tests, where Add takes them over.
 */
#include "scheme/calc/virt_mash_type.h"

#include <gtest/gtest.h>

namespace varnex {
namespace {

struct VirtRecordsTest : ::testing::Test {
    TVirtNode Ground;
    void SetUp() override
    {
        // The second test relies on nfGround: a branch ending on this node is listed only at its
        // other end, and Ground.Branches stays empty.
        Ground.Flags = nfGround;
        Ground.U = 0;
        Ground.UNom = 0;
        Ground.Index = -1;
    }
};

TEST_F(VirtRecordsTest, NewRecordsHaveTheirStartValues)
{
    std::unique_ptr<TVirtNode> n = NewVirtNode(nullptr, nullptr);
    EXPECT_EQ(n->Flags, 0u);
    EXPECT_EQ(n->U, -1);
    EXPECT_EQ(n->UNom, -1);
    EXPECT_TRUE(CIsZero(n->J));
    EXPECT_EQ(n->K, 1);
    EXPECT_TRUE(n->Branches.empty());
    // A null Node2 still registers the branch at Node1, so n's list grows to one entry.
    std::unique_ptr<TVirtBranch> b = NewVirtBranch(nullptr, n.get(), nullptr);
    EXPECT_EQ(b->Flags, 0u);
    EXPECT_EQ(b->Factor, 1);
    EXPECT_EQ(b->IZoneMin, -1);
    EXPECT_TRUE(CIsZero(b->Z));
    EXPECT_EQ(b->IKZ2, 0);
    EXPECT_EQ(b->IKZ3, 0);
    EXPECT_EQ(b->IKZMin, 0);
    ASSERT_EQ(n->Branches.size(), 1u);
    UnlinkVirtBranch(b.get());
    EXPECT_TRUE(n->Branches.empty());
}

TEST_F(VirtRecordsTest, GroundEndedBranchRegistersOnlyWithNode1)
{
    std::unique_ptr<TVirtNode> n = NewVirtNode(nullptr, nullptr);
    std::unique_ptr<TVirtBranch> shunt = NewVirtBranch(nullptr, n.get(), &Ground);
    std::unique_ptr<TVirtBranch> series = NewVirtBranch(nullptr, n.get(), nullptr);
    // Both branches are listed at n in the order they were made, whether Node2 is Ground or null.
    EXPECT_EQ(n->Branches, (TVirtBranchList{shunt.get(), series.get()}));
    EXPECT_TRUE(Ground.Branches.empty());
    UnlinkVirtBranch(shunt.get());
    EXPECT_TRUE(Ground.Branches.empty());
    EXPECT_EQ(n->Branches, (TVirtBranchList{series.get()}));
    // Unlinking none does nothing.
    UnlinkVirtBranch(nullptr);
    EXPECT_EQ(n->Branches, (TVirtBranchList{series.get()}));
}

TEST_F(VirtRecordsTest, AnUnlinkedBranchLeavesTheListsOfBothEnds)
{
    std::unique_ptr<TVirtNode> a = NewVirtNode(nullptr, nullptr);
    std::unique_ptr<TVirtNode> b = NewVirtNode(nullptr, nullptr);
    std::unique_ptr<TVirtBranch> ab = NewVirtBranch(nullptr, a.get(), b.get());
    std::unique_ptr<TVirtBranch> ba = NewVirtBranch(nullptr, b.get(), a.get());
    std::unique_ptr<TVirtBranch> loop = NewVirtBranch(nullptr, a.get(), a.get());
    std::unique_ptr<TVirtBranch> open = NewVirtBranch(nullptr, nullptr, b.get());
    // a holds ab as Node1, ba as Node2, and loop twice, once for each end; open has no Node1 and
    // appears only in b's list.
    EXPECT_EQ(a->Branches, (TVirtBranchList{ab.get(), ba.get(), loop.get(), loop.get()}));
    UnlinkVirtBranch(ab.get());
    EXPECT_EQ(a->Branches, (TVirtBranchList{ba.get(), loop.get(), loop.get()}));
    EXPECT_EQ(b->Branches, (TVirtBranchList{ba.get(), open.get()}));
    // A branch from a node to itself leaves it wholly; one with a missing end
    // leaves only the other end's list. The records keep their ends.
    UnlinkVirtBranch(loop.get());
    UnlinkVirtBranch(open.get());
    EXPECT_EQ(a->Branches, (TVirtBranchList{ba.get()}));
    EXPECT_EQ(b->Branches, (TVirtBranchList{ba.get()}));
    EXPECT_EQ(ab->Node1, a.get());
    EXPECT_EQ(ab->Node2, b.get());
}

TEST(VirtRecordStoreTest, OwnsItsRecordsAndMovesDroppedOnesInOrder)
{
    TVirtNodeStore live, dropped;
    EXPECT_EQ(live.Add(nullptr), nullptr);
    std::vector<TVirtNode*> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(live.Add(NewVirtNode(nullptr, nullptr)));
        made.back()->Index = i;
    }
    ASSERT_EQ(live.size(), 5u);
    std::vector<int> seen;
    // The predicate is called once per record, in store order; here indexes 1 and 3 move, and both
    // stores keep the records' relative order.
    live.MoveIf(
        [&](TVirtNode* n) {
            seen.push_back(n->Index);
            return n->Index % 2 == 1;
        },
        dropped);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ((TVirtNodeList(live.begin(), live.end())), (TVirtNodeList{made[0], made[2], made[4]}));
    EXPECT_EQ((TVirtNodeList(dropped.begin(), dropped.end())), (TVirtNodeList{made[1], made[3]}));
    // The records are the same objects, still alive (ASan reports otherwise).
    EXPECT_EQ(dropped[1]->Index, 3);
    // Clearing live leaves alone the records already moved to dropped, which still read their
    // indexes below.
    live.clear();
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(dropped[0]->Index, 1);
}

TEST(VirtRecordStoreTest, HandlesFindTheirRecordsOnlyWhileTheStoreHoldsThem)
{
    auto live = std::make_unique<TVirtNodeStore>();
    TVirtNodeStore dropped, other;
    std::vector<TVirtNode*> made;
    std::vector<TVirtNodeRef> refs;
    for (int i = 0; i < 4; ++i) {
        made.push_back(live->Add(NewVirtNode(nullptr, nullptr)));
        made.back()->Index = i;
        // A handle is taken while live holds the record; it finds the record only as long as live
        // keeps it.
        refs.push_back(live->RefOf(made.back()));
    }
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(refs[i].Get(), made[i]) << i;
    // What the store does not hold has no handle.
    TVirtNode* stranger = other.Add(NewVirtNode(nullptr, nullptr));
    EXPECT_EQ(live->RefOf(stranger).Get(), nullptr);
    EXPECT_EQ(live->RefOf(nullptr).Get(), nullptr);
    EXPECT_EQ(TVirtNodeRef().Get(), nullptr);
    EXPECT_EQ(other.RefOf(stranger).Get(), stranger);

    // Dropped records: their handles find nothing, the store they went to
    // gives out none, and the others are found as before.
    live->MoveIf([](TVirtNode* n) { return n->Index == 1 || n->Index == 2; }, dropped);
    EXPECT_EQ(refs[0].Get(), made[0]);
    EXPECT_EQ(refs[1].Get(), nullptr);
    EXPECT_EQ(refs[2].Get(), nullptr);
    EXPECT_EQ(refs[3].Get(), made[3]);
    EXPECT_EQ(dropped.RefOf(made[1]).Get(), nullptr);
    EXPECT_EQ(live->RefOf(made[1]).Get(), nullptr);
    EXPECT_EQ(live->RefOf(made[3]).Get(), made[3]);

    // Cleared: the old handles find nothing, also in the slots that new
    // records take.
    live->clear();
    // The new record may take a freed slot, yet the handles from before clear() must not find it.
    TVirtNode* next = live->Add(NewVirtNode(nullptr, nullptr));
    EXPECT_EQ(refs[0].Get(), nullptr);
    EXPECT_EQ(refs[3].Get(), nullptr);
    const TVirtNodeRef nextRef = live->RefOf(next);
    EXPECT_EQ(nextRef.Get(), next);
    // Gone: nothing is found (ASan reports a read of the freed store).
    live.reset();
    EXPECT_EQ(nextRef.Get(), nullptr);
}

TEST(VirtFlagsTest, Helpers)
{
    uint32_t flags = 0;
    SetFlag(flags, nfOutput);
    EXPECT_TRUE(HasFlag(flags, nfOutput));
    // HasFlag is true when any bit of the mask is set, so nfOutput alone satisfies the combined
    // mask.
    EXPECT_TRUE(HasFlag(flags, nfOutput | nfOwnLevel)); // any bit
    EXPECT_FALSE(HasAllFlags(flags, {64, 16}));
    EXPECT_TRUE(HasAllFlags(flags, {64}));
    // An empty list asks for nothing, so it counts as all set.
    EXPECT_TRUE(HasAllFlags(flags, {}));
    EXPECT_TRUE(HasAllFlags(flags, {64 | 16, 64})); // each entry tested by itself
    // The -1 entry leaves no extra bits: the result equals exactly the three named flags, so
    // SetFlags skips it rather than setting every bit.
    SetFlags(flags, {16, -1, 4});
    EXPECT_EQ(flags, nfOutput | nfOwnLevel | nfSwitchOutput);
    EXPECT_TRUE(HasAllFlags(flags, {64, 16}));
}

} // namespace
} // namespace varnex
