#pragma once

// The millisecond clock of timed input (incremental search, double clicks),
// replaceable so that tests can move time.

#include <cstdint>
#include <functional>

namespace varnex {

// Milliseconds of a monotonic clock.
int64_t TickCount();
// Replaces the clock; an empty function restores the real one.
void SetTickCountSource(std::function<int64_t()> source);

} // namespace varnex
