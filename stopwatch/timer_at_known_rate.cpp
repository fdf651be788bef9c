/*
 * Builds stopwatches at a known counter rate, either the machine's, found once per process, or the
 * first that given sources offer. Both go through NewTimerAt, which calibrates only when no rate
 * came.
 */
#include "stopwatch/timer_at_known_rate.h"

namespace {

std::unique_ptr<Tqox7Timer> NewTimerAt(TComponent* owner, std::optional<double> rate) {
  if (rate)
    return std::make_unique<Tqox7Timer>(owner, *rate);
  return std::make_unique<Tqox7Timer>(owner);
}

}  // namespace

std::unique_ptr<Tqox7Timer> NewTimerAtKnownRate(TComponent* owner) {
  return NewTimerAt(owner, MachineCounterRate());
}

std::unique_ptr<Tqox7Timer> NewTimerAtKnownRate(TComponent* owner,
                                                const std::vector<CounterRateSource>& sources) {
  return NewTimerAt(owner, FirstOfferedRate(sources));
}
