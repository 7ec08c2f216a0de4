#pragma once

// The id pool of a document and the lookups of sorted integer lists.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnex {

// Id pool: the set of ids in use, as sorted closed ranges (low, high) stored flat
// (low0, high0, low1, high1, ...). Ranges neither overlap nor touch. Id 0 (and any
// id below it) is never used.
class TIdPool {
public:
    // The lowest free id, from 1; it is marked used.
    int32_t AllocId();
    bool IdInUse(int32_t id) const;
    // Marks an id used. False when it was used already (or is not a valid id).
    bool ClaimId(int32_t id);
    // Marks an id free. False when it was not used.
    bool FreeId(int32_t id);
    void Clear() { FRanges.clear(); }

    const std::vector<int32_t>& Ranges() const { return FRanges; }

private:
    // Index of the first item not below id.
    size_t LowerBound(int32_t id) const;
    std::vector<int32_t> FRanges;
};

// Integer arrays.
int IntArrayIndexOf(int32_t value, const int32_t* array, int count);
int IntArrayIndexOfFrom(int32_t value, const int32_t* array, int start, int count);
// Index of the first item not below value in an ascending array; count when all
// are smaller; 0 for no array.
int IntListLowerBound(int32_t value, const int32_t* array, int count);

} // namespace varnex
