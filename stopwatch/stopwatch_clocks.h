#pragma once
// The two clocks the stopwatch reads: the processor's time-stamp counter and the system's
// millisecond counter. Tests put their own in place, so that a calibration needs no half
// second of waiting and a wrap of the millisecond counter can be staged.

#include <cstdint>
#include <functional>

struct StopwatchClocks {
  std::function<std::int64_t()> counter;  // empty: the time-stamp counter (RDTSC)
  std::function<std::uint32_t()> ticks;   // empty: GetTickCount
};

// Puts `clocks` in place for every stopwatch created while it lives, then brings back the
// earlier ones. For tests only; a stopwatch keeps the clocks it was created with.
class ScopedStopwatchClocks {
 public:
  explicit ScopedStopwatchClocks(StopwatchClocks clocks);
  ScopedStopwatchClocks(const ScopedStopwatchClocks&) = delete;
  ScopedStopwatchClocks& operator=(const ScopedStopwatchClocks&) = delete;
  ~ScopedStopwatchClocks();

 private:
  StopwatchClocks previous_;
};

// The clocks in place now.
const StopwatchClocks& CurrentStopwatchClocks();
