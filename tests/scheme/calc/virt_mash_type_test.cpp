#include "scheme/calc/virt_mash_type.h"

#include <gtest/gtest.h>

namespace varnex {
namespace {

struct VirtRecordsTest : ::testing::Test {
    TVirtNode Ground;
    void SetUp() override
    {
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
    std::unique_ptr<TVirtBranch> b = NewVirtBranch(nullptr, n.get(), nullptr);
    EXPECT_EQ(b->Flags, 0u);
    EXPECT_EQ(b->Factor, 1);
    EXPECT_EQ(b->IZoneMin, -1);
    EXPECT_TRUE(CIsZero(b->Z));
    EXPECT_EQ(b->IKZ2, 0);
    EXPECT_EQ(b->IKZ3, 0);
    EXPECT_EQ(b->IKZMin, 0);
    ASSERT_EQ(n->Branches.size(), 1u);
    FreeVirtBranch(std::move(b), true);
    EXPECT_TRUE(n->Branches.empty());
    FreeVirtNode(std::move(n), true);
}

TEST_F(VirtRecordsTest, GroundEndedBranchRegistersOnlyWithNode1)
{
    std::unique_ptr<TVirtNode> n = NewVirtNode(nullptr, nullptr);
    std::unique_ptr<TVirtBranch> shunt = NewVirtBranch(nullptr, n.get(), &Ground);
    std::unique_ptr<TVirtBranch> series = NewVirtBranch(nullptr, n.get(), nullptr);
    EXPECT_EQ(n->Branches, (TVirtBranchList{shunt.get(), series.get()}));
    EXPECT_TRUE(Ground.Branches.empty());
    FreeVirtBranch(std::move(shunt), true);
    EXPECT_TRUE(Ground.Branches.empty());
    EXPECT_EQ(n->Branches, (TVirtBranchList{series.get()}));
    // Detaching the ground node changes nothing; freeing none does nothing.
    TVirtBranch* kept = series.get();
    DetachVirtNode(&Ground);
    EXPECT_EQ(kept->Node1, n.get());
    FreeVirtNode(nullptr, true);
    FreeVirtBranch(std::move(series), true);
    FreeVirtNode(std::move(n), false);
}

TEST_F(VirtRecordsTest, FreeingANodeDetachesItsBranches)
{
    std::unique_ptr<TVirtNode> a = NewVirtNode(nullptr, nullptr);
    std::unique_ptr<TVirtNode> b = NewVirtNode(nullptr, nullptr);
    std::unique_ptr<TVirtBranch> ab = NewVirtBranch(nullptr, a.get(), b.get());
    std::unique_ptr<TVirtBranch> ba = NewVirtBranch(nullptr, b.get(), a.get());
    FreeVirtNode(std::move(a), true);
    EXPECT_EQ(ab->Node1, nullptr);
    EXPECT_EQ(ab->Node2, b.get());
    EXPECT_EQ(ba->Node1, b.get());
    EXPECT_EQ(ba->Node2, nullptr);
    // A branch with a missing end leaves only the other end's list.
    FreeVirtBranch(std::move(ab), true);
    EXPECT_EQ(b->Branches, (TVirtBranchList{ba.get()}));
    FreeVirtBranch(std::move(ba), true);
    EXPECT_TRUE(b->Branches.empty());
    FreeVirtNode(std::move(b), true);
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
    live.clear();
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(dropped[0]->Index, 1);
}

TEST(VirtFlagsTest, Helpers)
{
    uint32_t flags = 0;
    SetFlag(flags, nfOutput);
    EXPECT_TRUE(HasFlag(flags, nfOutput));
    EXPECT_TRUE(HasFlag(flags, nfOutput | nfOwnLevel)); // any bit
    EXPECT_FALSE(HasAllFlags(flags, {64, 16}));
    EXPECT_TRUE(HasAllFlags(flags, {64}));
    EXPECT_TRUE(HasAllFlags(flags, {}));
    EXPECT_TRUE(HasAllFlags(flags, {64 | 16, 64})); // each entry tested by itself
    SetFlags(flags, {16, -1, 4});
    EXPECT_EQ(flags, nfOutput | nfOwnLevel | nfSwitchOutput);
    EXPECT_TRUE(HasAllFlags(flags, {64, 16}));
}

} // namespace
} // namespace varnex
