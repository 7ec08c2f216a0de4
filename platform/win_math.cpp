/*
 * Rounds a double to int64_t, settling NaN and out-of-range values first because converting them
 * directly would be undefined.
 */
#include "platform/win_math.h"

#include <cmath>
#include <limits>

namespace varnex {

int64_t Round(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::nearbyint(value)); // default rounding mode: to nearest even
}

} // namespace varnex
