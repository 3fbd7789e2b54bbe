#pragma once

#include <cstdint>

// Milliseconds of a clock that never jumps, truncated to 32 bits like a tick counter:
// differences of two readings stay right across the wrap.
std::uint32_t MonotonicMilliseconds();
