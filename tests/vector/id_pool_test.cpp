/*
 * Tests TIdPool, which keeps its used ids as sorted inclusive ranges read back flattened from
 * Ranges() as first, last pairs. Claims, allocations and frees are checked against hand-built
 * cases and against a random model kept in a vector of flags. A short block also checks the
 * integer array search helpers.
 */
#include "vector/id_pool.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varnex;

namespace {
// Claims every id, expecting each to be new, and returns the flattened ranges.
std::vector<int32_t> PoolOf(std::initializer_list<int32_t> ids)
{
    TIdPool pool;
    for (int32_t id : ids)
        EXPECT_TRUE(pool.ClaimId(id)) << id;
    return pool.Ranges();
}
} // namespace

TEST(IdPool, AllocTakesTheLowestFreeIdAndMerges)
{
    struct Case {
        std::initializer_list<int32_t> used;
        int32_t expected;
        std::vector<int32_t> ranges;
    } cases[] = {
        {{}, 1, {1, 1}},
        {{2, 3, 4, 5}, 1, {1, 5}},
        {{3, 4}, 1, {1, 1, 3, 4}},
        {{1, 2, 4}, 3, {1, 4}},
        {{1, 2, 5}, 3, {1, 3, 5, 5}},
    };
    // Example: with 1, 2 and 4 used, AllocId gives 3 and the pool merges into the single range 1
    // to 4.
    for (const auto& c : cases) {
        TIdPool pool;
        for (int32_t id : c.used)
            pool.ClaimId(id);
        EXPECT_EQ(pool.AllocId(), c.expected);
        EXPECT_EQ(pool.Ranges(), c.ranges);
    }
}

TEST(IdPool, ClaimMergesExtendsOrInserts)
{
    EXPECT_EQ(PoolOf({1, 3, 2}), (std::vector<int32_t>{1, 3})); // closes a gap
    EXPECT_EQ(PoolOf({5, 6, 4}), (std::vector<int32_t>{4, 6})); // extends down
    EXPECT_EQ(PoolOf({5, 9, 7}), (std::vector<int32_t>{5, 5, 7, 7, 9, 9}));
    TIdPool pool;
    EXPECT_TRUE(pool.ClaimId(7));
    EXPECT_FALSE(pool.ClaimId(7));
    // Ids below 1 are refused and never in use.
    EXPECT_FALSE(pool.ClaimId(0));
    EXPECT_FALSE(pool.ClaimId(-3));
    EXPECT_FALSE(pool.IdInUse(0));
}

TEST(IdPool, FreeShrinksSplitsAndRemoves)
{
    TIdPool pool;
    for (int32_t id : {1, 2, 4})
        pool.ClaimId(id);
    EXPECT_EQ(pool.AllocId(), 3);
    EXPECT_EQ(pool.Ranges(), (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(pool.FreeId(3)); // inner id splits
    EXPECT_EQ(pool.Ranges(), (std::vector<int32_t>{1, 2, 4, 4}));
    EXPECT_TRUE(pool.FreeId(4)); // single-id range disappears
    EXPECT_TRUE(pool.FreeId(1)); // an end shrinks
    EXPECT_EQ(pool.Ranges(), (std::vector<int32_t>{2, 2}));
    EXPECT_FALSE(pool.FreeId(1));
    EXPECT_FALSE(pool.FreeId(0));
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(pool.IdInUse(id), id == 2) << id;
}

TEST(IdPool, AgreesWithASetOverRandomOperations)
{
    TIdPool pool;
    std::vector<bool> used(64, false);
    uint32_t seed = 12345;
    for (int step = 0; step < 5000; ++step) {
        // A linear congruential step with a fixed seed, so every run repeats the same operations.
        seed = seed * 1103515245u + 12345u;
        // Ids fall in 1 to 63, so slot 0 of the model is never used.
        const int32_t id = static_cast<int32_t>((seed >> 16) % 63) + 1;
        switch ((seed >> 8) % 3) {
        case 0:
            ASSERT_EQ(pool.ClaimId(id), !used[id]);
            used[id] = true;
            break;
        case 1:
            ASSERT_EQ(pool.FreeId(id), used[id]);
            used[id] = false;
            break;
        default: {
            // With all 63 ids taken, allocation is skipped.
            int32_t lowest = 1;
            while (lowest < 64 && used[lowest])
                ++lowest;
            if (lowest < 64) {
                ASSERT_EQ(pool.AllocId(), lowest);
                used[lowest] = true;
            }
        }
        }
        const auto& r = pool.Ranges();
        // At even i, where a new range starts, the previous end plus one must stay below the next
        // start, leaving a gap of at least one id; at odd i, start must not exceed end.
        for (size_t i = 1; i < r.size(); ++i) // sorted, neither overlapping nor touching
            ASSERT_LT(r[i - 1] + (i % 2 == 0 ? 1 : 0), r[i] + (i % 2 == 0 ? 0 : 1));
        for (int32_t k = 1; k < 64; ++k)
            ASSERT_EQ(pool.IdInUse(k), used[k]) << k;
    }
}

TEST(ArrayHelpers, IndexOfAndLowerBound)
{
    const int32_t a[] = {1, 3, 3, 7};
    EXPECT_EQ(IntArrayIndexOf(3, a, 4), 1);
    EXPECT_EQ(IntArrayIndexOfFrom(3, a, 2, 4), 2);
    // The search starts at the given index, so 1 at index 0 is not found.
    EXPECT_EQ(IntArrayIndexOfFrom(1, a, 1, 4), -1);
    EXPECT_EQ(IntArrayIndexOf(9, a, 4), -1);
    EXPECT_EQ(IntArrayIndexOf(1, nullptr, 4), -1);
    EXPECT_EQ(IntListLowerBound(0, a, 4), 0);
    EXPECT_EQ(IntListLowerBound(3, a, 4), 1);
    // IntListLowerBound gives the first index holding a value not less than the key: 4 lands on 7
    // at index 3.
    EXPECT_EQ(IntListLowerBound(4, a, 4), 3);
    EXPECT_EQ(IntListLowerBound(8, a, 4), 4);
    EXPECT_EQ(IntListLowerBound(8, nullptr, 4), 0);
}
