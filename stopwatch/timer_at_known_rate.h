#pragma once
// The stopwatch of programs that live too short for the half-second calibration (the batch
// tool, the library): at the counter's rate as the machine gives it, calibrated as the
// window's is only where no source offers a rate.

#include <memory>
#include <vector>

#include "stopwatch/counter_rate.h"
#include "stopwatch/qox7components.h"

// At MachineCounterRate.
std::unique_ptr<Tqox7Timer> NewTimerAtKnownRate(TComponent* owner);
// At the first rate that `sources` offer.
std::unique_ptr<Tqox7Timer> NewTimerAtKnownRate(TComponent* owner,
                                                const std::vector<CounterRateSource>& sources);
