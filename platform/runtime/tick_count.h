#pragma once
// The system's millisecond counter.

#include <cstdint>

// Milliseconds since the system started (the monotonic clock), as an unsigned 32-bit value:
// it wraps to zero about every 49.7 days.
std::uint32_t GetTickCount();
