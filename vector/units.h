#pragma once

// Document units and the rectangle helpers that go with them.

#include "platform/geometry.h"

#include <cstdint>

namespace varnex {

// Document units: 1/1000 pixel at scale 100 (per cent).

int32_t ApplyScale(int32_t value, int32_t scale);  // document units -> screen pixels
int32_t RemoveScale(int32_t value, int32_t scale); // screen pixels -> document units
inline int32_t PixelsToUnits(int32_t value) { return value * 1000; }
inline int32_t UnitsToPixels(int32_t value) { return value / 1000; }

inline int32_t RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int32_t RectHeight(const TRect& r) { return r.Bottom - r.Top; }
TRect NormalizeRect(const TRect& r);

} // namespace varnex
