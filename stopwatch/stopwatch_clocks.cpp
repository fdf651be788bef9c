/*
 * Keeps one process-wide set of stopwatch clocks; each ScopedStopwatchClocks swaps its own in and
 * restores the earlier set when destroyed.
 */
#include "stopwatch/stopwatch_clocks.h"

#include <utility>

namespace {

StopwatchClocks& InstalledClocks() {
  // Built on first use; empty members mean the real counters.
  static StopwatchClocks clocks;
  return clocks;
}

}  // namespace

ScopedStopwatchClocks::ScopedStopwatchClocks(StopwatchClocks clocks)
    : previous_(std::exchange(InstalledClocks(), std::move(clocks))) {}

ScopedStopwatchClocks::~ScopedStopwatchClocks() {
  InstalledClocks() = std::move(previous_);
}

const StopwatchClocks& CurrentStopwatchClocks() {
  return InstalledClocks();
}
