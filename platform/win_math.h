#pragma once

#include <cstdint>
#include <limits>

namespace varnex {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with halves
// away from zero. Returns -1 when c is 0 or the result does not fit in 32 bits.
// Inline: painting maps every object's rect through it.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    const int64_t divisor = c;
    // Round half away from zero: add half the divisor's magnitude in the result's direction.
    const bool negative = (product < 0) != (divisor < 0);
    const uint64_t num = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t den = divisor < 0 ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
    const uint64_t q = (num + den / 2) / den;
    if (negative) {
        if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return -1;
        return static_cast<int32_t>(-static_cast<int64_t>(q));
    }
    if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(q);
}

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values outside the 64-bit range saturate; NaN gives 0.
int64_t Round(double value);

} // namespace varnex
