/*
 * Checks the virtual network records: the start values of a new node and branch, how a branch
 * enters the branch lists of its two ends, how freeing a node or branch updates those lists and
 * the branch ends, and the flag helpers. Node and branch lists are compared by content and order.
 */
#include "scheme/virt_mash_type.h"

#include <gtest/gtest.h>

namespace varnex {
namespace {

// The ground node lives in the fixture; tests pass it as a branch end and expect its branch list
// to stay empty.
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
    TVirtNode* n = NewVirtNode(nullptr, nullptr);
    EXPECT_EQ(n->Flags, 0u);
    EXPECT_EQ(n->U, -1);
    EXPECT_EQ(n->UNom, -1);
    EXPECT_TRUE(CIsZero(n->J));
    EXPECT_EQ(n->K, 1);
    EXPECT_TRUE(n->Branches.empty());
    TVirtBranch* b = NewVirtBranch(nullptr, n, nullptr);
    EXPECT_EQ(b->Flags, 0u);
    EXPECT_EQ(b->Factor, 1);
    EXPECT_EQ(b->IZoneMin, -1);
    EXPECT_TRUE(CIsZero(b->Z));
    EXPECT_EQ(b->IKZ2, 0);
    EXPECT_EQ(b->IKZ3, 0);
    EXPECT_EQ(b->IKZMin, 0);
    ASSERT_EQ(n->Branches.size(), 1u);
    FreeVirtBranch(b, true);
    EXPECT_TRUE(n->Branches.empty());
    FreeVirtNode(n, true);
}

TEST_F(VirtRecordsTest, GroundEndedBranchRegistersOnlyWithNode1)
{
    TVirtNode* n = NewVirtNode(nullptr, nullptr);
    TVirtBranch* shunt = NewVirtBranch(nullptr, n, &Ground);
    TVirtBranch* series = NewVirtBranch(nullptr, n, nullptr);
    // A branch to ground is listed only at its first end, in creation order with the other branch.
    EXPECT_EQ(n->Branches, (TVirtBranchList{shunt, series}));
    EXPECT_TRUE(Ground.Branches.empty());
    FreeVirtBranch(shunt, true);
    EXPECT_TRUE(Ground.Branches.empty());
    EXPECT_EQ(n->Branches, (TVirtBranchList{series}));
    // The ground node is never freed.
    FreeVirtNode(&Ground, true);
    // A null node is passed here, and the test expects the call to return without failing.
    FreeVirtNode(nullptr, true);
    FreeVirtBranch(series, true);
    FreeVirtNode(n, false);
}

TEST_F(VirtRecordsTest, FreeingANodeDetachesItsBranches)
{
    TVirtNode* a = NewVirtNode(nullptr, nullptr);
    TVirtNode* b = NewVirtNode(nullptr, nullptr);
    TVirtBranch* ab = NewVirtBranch(nullptr, a, b);
    TVirtBranch* ba = NewVirtBranch(nullptr, b, a);
    // Freeing a clears whichever end of each branch pointed at it and leaves the other end in
    // place.
    FreeVirtNode(a, true);
    EXPECT_EQ(ab->Node1, nullptr);
    EXPECT_EQ(ab->Node2, b);
    EXPECT_EQ(ba->Node1, b);
    EXPECT_EQ(ba->Node2, nullptr);
    // A branch with a missing end leaves only the other end's list.
    FreeVirtBranch(ab, true);
    EXPECT_EQ(b->Branches, (TVirtBranchList{ba}));
    FreeVirtBranch(ba, true);
    EXPECT_TRUE(b->Branches.empty());
    FreeVirtNode(b, true);
}

TEST(VirtFlagsTest, Helpers)
{
    uint32_t flags = 0;
    SetFlag(flags, nfOutput);
    EXPECT_TRUE(HasFlag(flags, nfOutput));
    // HasFlag is true when any bit of the mask is set.
    EXPECT_TRUE(HasFlag(flags, nfOutput | nfOwnLevel)); // any bit
    EXPECT_FALSE(HasAllFlags(flags, {64, 16}));
    EXPECT_TRUE(HasAllFlags(flags, {64}));
    EXPECT_TRUE(HasAllFlags(flags, {}));
    // The entry 64 | 16 passes on bit 64 alone, so each entry needs only one of its bits.
    EXPECT_TRUE(HasAllFlags(flags, {64 | 16, 64})); // each entry tested by itself
    // The -1 entry sets no bits, since the result holds only the three named flags.
    SetFlags(flags, {16, -1, 4});
    EXPECT_EQ(flags, nfOutput | nfOwnLevel | nfSwitchOutput);
    EXPECT_TRUE(HasAllFlags(flags, {64, 16}));
}

} // namespace
} // namespace varnex
