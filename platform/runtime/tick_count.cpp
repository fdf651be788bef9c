/*
 * Reads the monotonic clock and folds its seconds and nanoseconds into one millisecond count,
 * keeping only the low 32 bits.
 */
#include "platform/runtime/tick_count.h"

#include <time.h>

std::uint32_t GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(milliseconds);  // modulo 2^32, as the counter wraps
}
