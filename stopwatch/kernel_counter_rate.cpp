#include "stopwatch/kernel_counter_rate.h"

#include <linux/perf_event.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <x86intrin.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// No counter runs slower than 1 MHz or faster than 100 GHz: a figure outside is no rate.
std::optional<double> Plausible(long double ticks_per_microsecond) {
  if (!(ticks_per_microsecond >= 1 && ticks_per_microsecond <= 100000))
    return std::nullopt;
  return static_cast<double>(ticks_per_microsecond);
}

std::optional<std::string> FileText(const char* path) {
  std::ifstream in(path);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A dummy software event costs nothing to count; its page carries the time conversion.
std::optional<double> RateFromPerfEventPage() {
  perf_event_attr attributes{};
  attributes.size = sizeof attributes;
  attributes.type = PERF_TYPE_SOFTWARE;
  attributes.config = PERF_COUNT_SW_DUMMY;
  attributes.exclude_kernel = 1;
  attributes.exclude_hv = 1;
  const int fd = static_cast<int>(
      ::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
  if (fd < 0)
    return std::nullopt;
  const long page_size = ::sysconf(_SC_PAGESIZE);
  void* mapped = ::mmap(nullptr, static_cast<std::size_t>(page_size), PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED)
    return std::nullopt;
  const auto* page = static_cast<const volatile perf_event_mmap_page*>(mapped);
  bool offered = false;
  std::uint32_t time_mult = 0;
  std::uint16_t time_shift = 0;
  // The kernel updates the page under a sequence count: read until it stands still.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::uint32_t sequence = page->lock;
    std::atomic_signal_fence(std::memory_order_acquire);
    offered = page->cap_user_time != 0;
    time_mult = page->time_mult;
    time_shift = page->time_shift;
    std::atomic_signal_fence(std::memory_order_acquire);
    if (page->lock == sequence)
      break;
  }
  ::munmap(mapped, static_cast<std::size_t>(page_size));
  if (!offered)
    return std::nullopt;
  return TicksPerMicrosecondFromPerfTime(time_mult, time_shift);
}

std::optional<double> RateFromTscFrequencyFile() {
  const std::optional<std::string> text = FileText("/sys/devices/system/cpu/cpu0/tsc_freq_khz");
  return text ? TicksPerMicrosecondFromKilohertzText(*text) : std::nullopt;
}

// The counter and the raw clock read together; of a few tries the one read closest together
// (not interrupted between the two counter readings).
CounterAndClock ReadCounterAndRawClock() {
  CounterAndClock closest{0, 0};
  std::uint64_t narrowest = ~std::uint64_t{0};
  for (int attempt = 0; attempt < 8; ++attempt) {
    timespec now{};
    const std::uint64_t before = __rdtsc();
    ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    const std::uint64_t after = __rdtsc();
    if (after - before < narrowest) {
      narrowest = after - before;
      closest.ticks = static_cast<std::int64_t>(before + (after - before) / 2);
      closest.nanoseconds = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    }
  }
  return closest;
}

// The raw clock is the counter scaled at the kernel's rate, never steered: two readings two
// milliseconds apart give that rate to a few parts in a hundred thousand.
std::optional<double> RateFromRawClockOnTheCounter() {
  const std::optional<std::string> source =
      FileText("/sys/devices/system/clocksource/clocksource0/current_clocksource");
  if (!source || *source != "tsc\n")
    return std::nullopt;
  const CounterAndClock earlier = ReadCounterAndRawClock();
  const timespec pause{0, 2000000};
  ::nanosleep(&pause, nullptr);
  return TicksPerMicrosecondBetween(earlier, ReadCounterAndRawClock());
}

}  // namespace

std::optional<double> TicksPerMicrosecondFromPerfTime(std::uint32_t time_mult,
                                                      std::uint16_t time_shift) {
  if (time_mult == 0 || time_shift >= 64)
    return std::nullopt;
  return Plausible(std::ldexp(1000.0L, time_shift) / time_mult);
}

std::optional<double> TicksPerMicrosecondFromKilohertzText(std::string_view text) {
  if (!text.empty() && text.back() == '\n')
    text.remove_suffix(1);
  if (text.empty() || text.size() > 12)
    return std::nullopt;
  std::uint64_t kilohertz = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9')
      return std::nullopt;
    kilohertz = kilohertz * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return Plausible(static_cast<long double>(kilohertz) / 1000);
}

std::optional<double> TicksPerMicrosecondBetween(CounterAndClock earlier, CounterAndClock later) {
  if (later.nanoseconds <= earlier.nanoseconds || later.ticks <= earlier.ticks)
    return std::nullopt;
  return Plausible(static_cast<long double>(later.ticks - earlier.ticks) * 1000 /
                   static_cast<long double>(later.nanoseconds - earlier.nanoseconds));
}

std::vector<CounterRateSource> KernelCounterRateSources() {
  return {RateFromPerfEventPage, RateFromTscFrequencyFile, RateFromRawClockOnTheCounter};
}

std::optional<double> FirstOfferedRate(const std::vector<CounterRateSource>& sources) {
  for (const CounterRateSource& source : sources) {
    if (const std::optional<double> rate = source())
      return rate;
  }
  return std::nullopt;
}
