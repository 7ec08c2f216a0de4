#pragma once

#include <cstdint>

namespace varnex {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with halves
// away from zero. Returns -1 when c is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values outside the 64-bit range saturate; NaN gives 0.
int64_t Round(double value);

} // namespace varnex
