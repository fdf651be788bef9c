/*
 * Times stretches with the processor's time-stamp counter. Each stopwatch binds the clocks in
 * place at its creation, then either calibrates the counter's rate against the millisecond counter
 * or takes a rate it is given. Start and Stop store counter readings, and ElapsedMicroseconds
 * divides their difference by the rate; ElapsedText formats that through MicrosecondsText.
 * Calibration writes StartCount and StopCount too, so they hold its readings until the first Start
 * and Stop.
 */
#include "stopwatch/qox7components.h"

#include <x86intrin.h>

#include "platform/core/exception.h"
#include "platform/runtime/format_float.h"
#include "platform/runtime/tick_count.h"

namespace {

constexpr std::uint32_t kCalibrationMilliseconds = 500;

std::int64_t CheckedDifference(std::int64_t later, std::int64_t earlier) {
  std::int64_t difference = 0;
  // __builtin_sub_overflow reports when the exact difference does not fit in 64 signed bits,
  // rather than letting it wrap.
  if (__builtin_sub_overflow(later, earlier, &difference))
    throw EIntOverflow();
  return difference;
}

}  // namespace

Tqox7Timer::Tqox7Timer(TComponent* owner) : TComponent(owner), Clocks(CurrentStopwatchClocks()) {
  Calibrate();
}

Tqox7Timer::Tqox7Timer(TComponent* owner, double ticks_per_microsecond)
    : TComponent(owner),
      Clocks(CurrentStopwatchClocks()),
      TicksPerMicrosecond(ticks_per_microsecond) {
  StartCount = ReadCounter();
  StopCount = StartCount;
}

Tqox7Timer::~Tqox7Timer() = default;

std::int64_t Tqox7Timer::ReadCounter() const {
  if (Clocks.counter) [[unlikely]]
    return Clocks.counter();
  return static_cast<std::int64_t>(__rdtsc());
}

std::uint32_t Tqox7Timer::ReadTicks() const {
  return Clocks.ticks ? Clocks.ticks() : GetTickCount();
}

void Tqox7Timer::Start() {
  StartCount = ReadCounter();
}

void Tqox7Timer::Stop() {
  StopCount = ReadCounter();
}

void Tqox7Timer::Calibrate() {
  // Begin right after a step of the millisecond counter.
  const std::uint32_t first = ReadTicks();
  std::uint32_t t0 = first;
  // Waiting for a step starts the span at an edge of a millisecond, not partway into one that is
  // nearly gone.
  while (t0 == first)
    t0 = ReadTicks();
  StartCount = ReadCounter();

  // Differences modulo 2^32, so that a wrap of the counter during the wait does no harm.
  std::uint32_t t1 = t0;
  // For example t0 = 4294967000 and t1 = 204 after the wrap: t1 − t0 modulo 2^32 is 296 + 204 =
  // 500, so the wait ends.
  while (static_cast<std::uint32_t>(t1 - t0) < kCalibrationMilliseconds)
    t1 = ReadTicks();
  StopCount = ReadCounter();

  const std::int64_t ticks = CheckedDifference(StopCount, StartCount);
  const std::uint64_t milliseconds = static_cast<std::uint32_t>(t1 - t0);
  // Extended precision throughout, rounded to double once when stored.
  const long double ticks_per_microsecond =
      static_cast<long double>(ticks) / static_cast<long double>(milliseconds) * 0.001L;
  TicksPerMicrosecond = static_cast<double>(ticks_per_microsecond);
}

double Tqox7Timer::ElapsedMicroseconds() const {
  const std::int64_t ticks = CheckedDifference(StopCount, StartCount);
  return static_cast<double>(static_cast<long double>(ticks) /
                             static_cast<long double>(TicksPerMicrosecond));
}

std::string MicrosecondsText(double microseconds) {
  return FormatFloat("#####0.0###", microseconds);
}

std::string Tqox7Timer::ElapsedText() const {
  return MicrosecondsText(ElapsedMicroseconds());
}
