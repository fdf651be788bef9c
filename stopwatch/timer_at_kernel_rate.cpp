/*
 * Builds a stopwatch at the first rate the given sources offer, asked in order, or calibrates for
 * half a second when none offers one.
 */
#include "stopwatch/timer_at_kernel_rate.h"

std::unique_ptr<Tqox7Timer> NewTimerAtKernelRate(TComponent* owner,
                                                 const std::vector<CounterRateSource>& sources) {
  if (const std::optional<double> rate = FirstOfferedRate(sources))
    return std::make_unique<Tqox7Timer>(owner, *rate);
  return std::make_unique<Tqox7Timer>(owner);
}
