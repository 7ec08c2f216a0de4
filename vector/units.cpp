/*
 * Converts document units to screen pixels and back at a per-cent scale through MulDiv, which
 * multiplies before it divides, and orders a rectangle's corners.
 */
#include "vector/units.h"

#include "platform/win_math.h"

#include <algorithm>

namespace varnex {

int32_t ApplyScale(int32_t value, int32_t scale) { return MulDiv(value, scale, 100000); }

int32_t RemoveScale(int32_t value, int32_t scale) { return MulDiv(value, 100000, scale); }

TRect NormalizeRect(const TRect& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

} // namespace varnex
