#include "stopwatch/counter_rate.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <ctime>
#include <limits>

namespace {

// No counter runs slower than 1 MHz or faster than 100 GHz: a figure outside is no rate.
std::optional<double> Plausible(long double ticks_per_microsecond) {
  if (!(ticks_per_microsecond >= 1 && ticks_per_microsecond <= 100000))
    return std::nullopt;
  return static_cast<double>(ticks_per_microsecond);
}

// The raw clock's readings put the rate this close, or the measurement goes on.
constexpr double kMeasuredRelativeError = 1.0 / 20000;
constexpr std::int64_t kShortestMeasurementNanoseconds = 2000000;
constexpr std::int64_t kLongestMeasurementNanoseconds = 100000000;

// The counter and the raw clock read together; of a few tries the one read closest together
// (not interrupted between the two counter readings). Nothing where the clock cannot be read.
std::optional<CounterAndClock> ReadCounterAndRawClock() {
  std::optional<CounterAndClock> closest;
  for (int attempt = 0; attempt < 8; ++attempt) {
    timespec now{};
    const std::uint64_t before = __rdtsc();
    const int failed = ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    const std::uint64_t after = __rdtsc();
    if (failed != 0)
      return std::nullopt;
    const auto spread = static_cast<std::int64_t>((after - before + 1) / 2);
    if (!closest || spread < closest->spread)
      closest = CounterAndClock{.ticks = static_cast<std::int64_t>(before + (after - before) / 2),
                                .nanoseconds = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec,
                                .spread = spread};
  }
  return closest;
}

}  // namespace

std::optional<double> RateStatedByTheHypervisor() {
  constexpr unsigned kHypervisorBit = 1u << 31;  // CPUID.1:ECX
  constexpr unsigned kHypervisorRange = 0x40000000;
  constexpr unsigned kTimingLeaf = 0x40000010;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & kHypervisorBit) == 0)
    return std::nullopt;
  __cpuid(kHypervisorRange, eax, ebx, ecx, edx);
  // The range's first leaf names its last; a range that ends below the timing leaf, or that
  // is no range at all (a large figure), states no rate.
  if (eax < kTimingLeaf || eax > kHypervisorRange + 0xffff)
    return std::nullopt;
  __cpuid(kTimingLeaf, eax, ebx, ecx, edx);
  return TicksPerMicrosecondFromKilohertz(eax);
}

std::optional<double> RateStatedByTheProcessor() {
  const unsigned last_leaf = __get_cpuid_max(0, nullptr);
  if (last_leaf < 0x15)
    return std::nullopt;
  TimeStampLeaves leaves;
  unsigned unused = 0;
  __cpuid_count(0x15, 0, leaves.denominator, leaves.numerator, leaves.crystal_hertz, unused);
  if (last_leaf >= 0x16) {
    unsigned eax = 0;
    __cpuid_count(0x16, 0, eax, unused, unused, unused);
    leaves.base_megahertz = eax & 0xffff;
  }
  return TicksPerMicrosecondFromTimeStampLeaves(leaves);
}

// The raw clock is the kernel's clock source at its own calibrated rate, never steered:
// counter and clock read together twice, a few milliseconds apart, give the counter's rate
// as closely as the readings' spreads allow.
std::optional<double> RateMeasuredAgainstTheRawClock() {
  const std::optional<CounterAndClock> earlier = ReadCounterAndRawClock();
  if (!earlier)
    return std::nullopt;
  for (;;) {
    const timespec pause{0, kShortestMeasurementNanoseconds};
    ::nanosleep(&pause, nullptr);
    const std::optional<CounterAndClock> later = ReadCounterAndRawClock();
    if (!later)
      return std::nullopt;
    if (RelativeErrorBetween(*earlier, *later) <= kMeasuredRelativeError ||
        later->nanoseconds - earlier->nanoseconds >= kLongestMeasurementNanoseconds)
      return TicksPerMicrosecondBetween(*earlier, *later);
  }
}

std::optional<double> TicksPerMicrosecondFromTimeStampLeaves(const TimeStampLeaves& leaves) {
  if (leaves.denominator == 0 || leaves.numerator == 0)
    return std::nullopt;
  if (leaves.crystal_hertz != 0)
    return Plausible(static_cast<long double>(leaves.crystal_hertz) * leaves.numerator /
                     leaves.denominator / 1e6L);
  // The crystal left out: the kernel's rule, crystal = base × denominator ÷ numerator.
  if (leaves.base_megahertz != 0)
    return Plausible(leaves.base_megahertz);
  return std::nullopt;
}

std::optional<double> TicksPerMicrosecondFromKilohertz(std::uint64_t kilohertz) {
  return Plausible(static_cast<long double>(kilohertz) / 1000);
}

std::optional<double> TicksPerMicrosecondBetween(CounterAndClock earlier, CounterAndClock later) {
  if (later.nanoseconds <= earlier.nanoseconds || later.ticks <= earlier.ticks)
    return std::nullopt;
  return Plausible(static_cast<long double>(later.ticks - earlier.ticks) * 1000 /
                   static_cast<long double>(later.nanoseconds - earlier.nanoseconds));
}

double RelativeErrorBetween(CounterAndClock earlier, CounterAndClock later) {
  const std::int64_t ticks = later.ticks - earlier.ticks;
  const std::int64_t nanoseconds = later.nanoseconds - earlier.nanoseconds;
  const std::int64_t spread = earlier.spread + later.spread;
  if (ticks <= spread || nanoseconds <= 0)
    return std::numeric_limits<double>::infinity();
  // The clock's readings fell up to `spread` ticks from where they are taken, and each is
  // whole nanoseconds.
  return static_cast<double>(spread) / static_cast<double>(ticks - spread) +
         2.0 / static_cast<double>(nanoseconds);
}

std::vector<CounterRateSource> CounterRateSources() {
  return {RateStatedByTheHypervisor, RateStatedByTheProcessor, RateMeasuredAgainstTheRawClock};
}

std::optional<double> FirstOfferedRate(const std::vector<CounterRateSource>& sources) {
  for (const CounterRateSource& source : sources) {
    if (const std::optional<double> rate = source())
      return rate;
  }
  return std::nullopt;
}

std::optional<double> MachineCounterRate() {
  static const std::optional<double> rate = FirstOfferedRate(CounterRateSources());
  return rate;
}
