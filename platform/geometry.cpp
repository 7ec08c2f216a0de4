/*
 * Set operations and shifts on half-open rectangles. Intersection and union turn any empty result
 * into the all-zero rectangle. Offset and inflate stop each edge at the 32-bit limits instead of
 * wrapping.
 */
#include "platform/geometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace varnex {

TRect IntersectRect(const TRect& a, const TRect& b)
{
    // The overlap takes the larger left and top and the smaller right and bottom. For example,
    // (0,0,10,10) and (20,0,30,10) give left 20 and right 10, which is empty.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty())
        return {};
    return r;
}

TRect UnionRect(const TRect& a, const TRect& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

namespace {

// Sums stop at the ends of the 32-bit range instead of wrapping.
int32_t Add(int32_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

} // namespace

TRect OffsetRect(const TRect& r, int32_t dx, int32_t dy)
{
    return {Add(r.Left, dx), Add(r.Top, dy), Add(r.Right, dx), Add(r.Bottom, dy)};
}

TRect InflateRect(const TRect& r, int32_t dx, int32_t dy)
{
    // The negation is done in 64 bits, so dx = INT32_MIN does not overflow. A negative dx shrinks
    // the rectangle.
    return {Add(r.Left, -int64_t(dx)), Add(r.Top, -int64_t(dy)), Add(r.Right, dx), Add(r.Bottom, dy)};
}

bool PtInRect(const TRect& r, TPoint p) { return r.Contains(p); }

} // namespace varnex
