/*
 * Keeps the set of used ids as one flat, sorted vector of closed ranges and changes it by growing,
 * shrinking, merging or splitting the ranges next to the id in question. Every query and edit
 * starts from LowerBound, and the parity of the index it returns tells whether the id falls inside
 * a range or in a gap. AllocId, ClaimId and FreeId each keep ranges from overlapping or touching,
 * so IdInUse can answer with one binary search. The free functions are linear searches over raw
 * integer arrays.
 */
#include "vector/id_pool.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <limits>

namespace varnex {

size_t TIdPool::LowerBound(int32_t id) const
{
    // Even results are lows and odd results are highs: with {1,3,7,9}, id 5 gives 2 (a gap before
    // 7) and id 8 gives 3 (inside 7..9).
    return static_cast<size_t>(std::lower_bound(FRanges.begin(), FRanges.end(), id) - FRanges.begin());
}

int32_t TIdPool::AllocId()
{
    if (FRanges.empty()) {
        FRanges = {1, 1};
        return 1;
    }
    // When the first range starts at 1, the lowest free id is just past its high.
    if (FRanges[0] == 1) {
        if (FRanges[1] == std::numeric_limits<int32_t>::max())
            throw EListError(QStringLiteral("No free id left"));
        const int32_t id = FRanges[1] + 1;
        // With {1,3,5,6} the new id 4 is followed by 5, so the result is {1,6} and never
        // {1,4,5,6}.
        if (FRanges.size() > 2 && FRanges[2] == id + 1) {
            // The new id closes the gap to the next range: merge the two.
            FRanges[1] = FRanges[3];
            FRanges.erase(FRanges.begin() + 2, FRanges.begin() + 4);
        } else {
            FRanges[1] = id;
        }
        return id;
    }
    // 1 is free: a first range starting at 2 grows down to it, and otherwise {1,1} is added in
    // front.
    if (FRanges[0] == 2)
        FRanges[0] = 1;
    else
        FRanges.insert(FRanges.begin(), {1, 1});
    return 1;
}

bool TIdPool::IdInUse(int32_t id) const
{
    if (id <= 0)
        return false;
    const size_t i = LowerBound(id);
    if (i >= FRanges.size())
        return false;
    if (i % 2 == 1)
        return true; // a high: the id lies inside the range
    // An even index is only a hit when the id is that range's low.
    return FRanges[i] == id;
}

bool TIdPool::ClaimId(int32_t id)
{
    if (id <= 0 || IdInUse(id))
        return false;
    // Ranges [lo, hi] around the gap the id falls into.
    const size_t i = LowerBound(id); // even: the low of the next range (or the end)
    // i is even here, because the id is not in use.
    const bool touchesPrev = i >= 2 && FRanges[i - 1] == id - 1;
    const bool touchesNext = i < FRanges.size() && FRanges[i] == id + 1;
    if (touchesPrev && touchesNext) {
        // Claiming 4 in {1,3,5,6} removes the high 3 and the low 5, which leaves {1,6}.
        FRanges.erase(FRanges.begin() + static_cast<ptrdiff_t>(i) - 1, FRanges.begin() + static_cast<ptrdiff_t>(i) + 1);
    } else if (touchesPrev) {
        FRanges[i - 1] = id;
    } else if (touchesNext) {
        FRanges[i] = id;
    } else {
        FRanges.insert(FRanges.begin() + static_cast<ptrdiff_t>(i), {id, id});
    }
    return true;
}

bool TIdPool::FreeId(int32_t id)
{
    if (!IdInUse(id))
        return false;
    size_t i = LowerBound(id);
    // Position of the range's low.
    const size_t lo = (i % 2 == 0) ? i : i - 1;
    int32_t& low = FRanges[lo];
    int32_t& high = FRanges[lo + 1];
    if (low == high) {
        FRanges.erase(FRanges.begin() + static_cast<ptrdiff_t>(lo), FRanges.begin() + static_cast<ptrdiff_t>(lo) + 2);
    } else if (id == low) {
        ++low;
    } else if (id == high) {
        --high;
    } else {
        const int32_t oldHigh = high;
        high = id - 1;
        // Freeing 5 from {3,8} splits it into {3,4,6,8}.
        FRanges.insert(FRanges.begin() + static_cast<ptrdiff_t>(lo) + 2, {id + 1, oldHigh});
    }
    return true;
}

int IntArrayIndexOf(int32_t value, const int32_t* array, int count)
{
    return IntArrayIndexOfFrom(value, array, 0, count);
}

int IntArrayIndexOfFrom(int32_t value, const int32_t* array, int start, int count)
{
    if (!array)
        return -1;
    // A negative start counts as 0.
    for (int i = std::max(start, 0); i < count; ++i)
        if (array[i] == value)
            return i;
    return -1;
}

int IntListLowerBound(int32_t value, const int32_t* array, int count)
{
    if (!array)
        return 0;
    for (int i = 0; i < count; ++i)
        if (array[i] >= value)
            return i;
    // A negative count gives 0.
    return std::max(count, 0);
}

} // namespace varnex
