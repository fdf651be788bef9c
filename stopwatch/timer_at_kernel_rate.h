#pragma once
// The batch tool's stopwatch: at the counter's rate as the kernel gives it where it does,
// and calibrated as the window's is (half a second) where it does not.

#include <memory>
#include <vector>

#include "stopwatch/kernel_counter_rate.h"
#include "stopwatch/qox7components.h"

std::unique_ptr<Tqox7Timer> NewTimerAtKernelRate(
    TComponent* owner, const std::vector<CounterRateSource>& sources = KernelCounterRateSources());
