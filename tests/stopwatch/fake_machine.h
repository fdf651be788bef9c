#pragma once
// A staged machine for the stopwatch: a clock in microseconds that moves by one millisecond
// at every reading of the millisecond counter, a millisecond counter that steps every
// `tick_period_ms` from `first_ticks` (wrapping at 2^32), and a time-stamp counter running at
// 3000 ticks per microsecond. Scripted counter readings, where given, come first.

#include <cstdint>
#include <deque>

#include "stopwatch/stopwatch_clocks.h"

struct FakeMachine {
  static constexpr std::int64_t kCounterTicksPerMicrosecond = 3000;

  std::uint32_t first_ticks = 1000;
  std::uint32_t tick_period_ms = 1;
  std::uint64_t microseconds = 0;
  std::deque<std::int64_t> scripted_counter;

  std::uint32_t ReadTicks() {
    const std::uint64_t steps = microseconds / 1000 / tick_period_ms;
    microseconds += 1000;
    return static_cast<std::uint32_t>(first_ticks + steps * tick_period_ms);
  }

  std::int64_t ReadCounter() {
    if (!scripted_counter.empty()) {
      const std::int64_t reading = scripted_counter.front();
      scripted_counter.pop_front();
      return reading;
    }
    return static_cast<std::int64_t>(microseconds) * kCounterTicksPerMicrosecond;
  }

  StopwatchClocks Clocks() {
    return {[this] { return ReadCounter(); }, [this] { return ReadTicks(); }};
  }
};
