#pragma once
// The time-stamp counter's rate without the half-second calibration, for programs that live
// too short for it (the batch tool, the library): as the hypervisor or the processor states
// it, or else measured against the kernel's raw clock over a few milliseconds. Each source
// gives ticks per microsecond, or nothing where it has no figure (or a figure no counter runs
// at).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

using CounterRateSource = std::function<std::optional<double>()>;

// CPUID leaf 0x15 (the counter's ratio to the core crystal, EBX ÷ EAX, and the crystal's
// hertz in ECX) and leaf 0x16 (the base frequency in MHz, EAX), as Intel defines them: where
// leaf 0x15 leaves the crystal out, the counter runs at the base frequency.
struct TimeStampLeaves {
  std::uint32_t denominator = 0;     // leaf 0x15 EAX
  std::uint32_t numerator = 0;       // leaf 0x15 EBX
  std::uint32_t crystal_hertz = 0;   // leaf 0x15 ECX
  std::uint32_t base_megahertz = 0;  // leaf 0x16 EAX; 0 where the processor lacks the leaf
};
std::optional<double> TicksPerMicrosecondFromTimeStampLeaves(const TimeStampLeaves& leaves);

// A rate in kilohertz, as the hypervisor's timing leaf 0x40000010 (EAX) states it.
std::optional<double> TicksPerMicrosecondFromKilohertz(std::uint64_t kilohertz);

// A counter reading taken together with a clock's, in nanoseconds. The clock was read while
// the counter went from `ticks` − `spread` to `ticks` + `spread`.
struct CounterAndClock {
  std::int64_t ticks;
  std::int64_t nanoseconds;
  std::int64_t spread = 0;
};
// The rate between two such pairs.
std::optional<double> TicksPerMicrosecondBetween(CounterAndClock earlier, CounterAndClock later);
// The most that rate can be off by, as a fraction of it, from where the clock's readings fell
// within their spreads.
double RelativeErrorBetween(CounterAndClock earlier, CounterAndClock later);

// The sources on this machine, each asked afresh.
std::optional<double> RateStatedByTheHypervisor();  // leaf 0x40000010, under a hypervisor
std::optional<double> RateStatedByTheProcessor();   // leaves 0x15 and 0x16
// The counter against CLOCK_MONOTONIC_RAW (never steered, whatever the clock source) over
// 2 ms, longer while the readings' spread could put it more than 1/20000 off; at most 100 ms.
std::optional<double> RateMeasuredAgainstTheRawClock();

// The sources in the order asked: what the hypervisor states (it sets the rate of the counter
// a guest sees), what the processor states, and last the measurement, which every machine
// offers.
std::vector<CounterRateSource> CounterRateSources();

// The first rate that one of `sources` offers.
std::optional<double> FirstOfferedRate(const std::vector<CounterRateSource>& sources);

// The counter's rate on this machine: the first that CounterRateSources offers, found once
// per process (the first call may take the measurement's 2 ms). Nothing only where the
// counter runs at no rate a counter can have.
std::optional<double> MachineCounterRate();
