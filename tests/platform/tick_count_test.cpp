/*
 * Compares GetTickCount with CLOCK_MONOTONIC milliseconds cut to 32 bits; the unsigned difference
 * stays correct across a wrap and allows under a second of lag.
 */
#include "platform/runtime/tick_count.h"

#include <gtest/gtest.h>

#include <time.h>

namespace {

TEST(GetTickCount, CountsMillisecondsOfTheMonotonicClock) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto expected = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                                   now.tv_nsec / 1000000);
  const std::uint32_t ticks = GetTickCount();
  EXPECT_LT(static_cast<std::uint32_t>(ticks - expected), 1000u);
}

}  // namespace
