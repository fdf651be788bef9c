#pragma once
// The time-stamp counter's rate as the kernel knows it, so that a short-lived process need
// not spend half a second calibrating. Each source gives ticks per microsecond, or nothing
// where the kernel does not offer it (or offers a figure no counter runs at).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

using CounterRateSource = std::function<std::optional<double>()>;

// The perf event page's time conversion, nanoseconds = ticks × time_mult ÷ 2^time_shift:
// 1000 × 2^time_shift ÷ time_mult ticks per microsecond.
std::optional<double> TicksPerMicrosecondFromPerfTime(std::uint32_t time_mult,
                                                      std::uint16_t time_shift);
// A rate in kilohertz as the kernel writes it in a file: decimal digits and a line end.
std::optional<double> TicksPerMicrosecondFromKilohertzText(std::string_view text);

// A counter reading taken together with a clock's, in nanoseconds.
struct CounterAndClock {
  std::int64_t ticks;
  std::int64_t nanoseconds;
};
// The rate between two such pairs of a clock that the kernel runs on the counter.
std::optional<double> TicksPerMicrosecondBetween(CounterAndClock earlier, CounterAndClock later);

// The kernel's sources, in the order asked: the perf event page (exact, where the kernel
// keeps its clock on the counter), cpu0's tsc_freq_khz (where the kernel has it), and the
// raw monotonic clock over two milliseconds where its clock source is the counter ("tsc"),
// which the kernel turns into time at its own rate.
std::vector<CounterRateSource> KernelCounterRateSources();

// The first rate that one of `sources` offers.
std::optional<double> FirstOfferedRate(const std::vector<CounterRateSource>& sources);
