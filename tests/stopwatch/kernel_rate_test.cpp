// The counter's rate as the kernel gives it: the arithmetic of each source's figures, and
// the batch stopwatch falling back to the calibration where no source offers a rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "fake_machine.h"
#include "stopwatch/kernel_counter_rate.h"
#include "stopwatch/timer_at_kernel_rate.h"

namespace {

struct PerfTimeCase {
  std::uint32_t time_mult;
  std::uint16_t time_shift;
  std::optional<double> ticks_per_microsecond;
};

TEST(KernelCounterRate, FromThePerfEventPagesTimeConversion) {
  const PerfTimeCase cases[] = {
      {1, 0, 1000.0},                 // one tick per nanosecond
      {2, 1, 1000.0},                 // the same, less reduced
      {1, 2, 4000.0},                 // four ticks per nanosecond
      {878167725, 31, 2445.4139984},  // a 2.445414 GHz counter as a kernel scales it
      {419430400, 30, 2560.0},        // 2.56 GHz, exactly
      {3, 0, 1000.0 / 3},             // 333 MHz
      {3000, 0, std::nullopt},        // 333 kHz: no counter runs that slowly
      {1, 40, std::nullopt},          // 10^15 Hz: nor that fast
      {0, 31, std::nullopt},          // not filled in
      {1, 64, std::nullopt},          // no such shift
  };
  for (const PerfTimeCase& c : cases) {
    const std::optional<double> rate = TicksPerMicrosecondFromPerfTime(c.time_mult, c.time_shift);
    ASSERT_EQ(rate.has_value(), c.ticks_per_microsecond.has_value()) << c.time_mult;
    if (rate) {
      EXPECT_NEAR(*rate, *c.ticks_per_microsecond, 1e-6) << c.time_mult << " " << c.time_shift;
    }
  }
}

TEST(KernelCounterRate, FromAKilohertzFile) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"2445414\n", 2445.414},
      {"3000000", 3000.0},
      {"1000", 1.0},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"abc\n", std::nullopt},
      {"-5\n", std::nullopt},
      {"0\n", std::nullopt},
      {"2445414 kHz\n", std::nullopt},
      {"99999999999999999999\n", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<double> rate = TicksPerMicrosecondFromKilohertzText(text);
    ASSERT_EQ(rate.has_value(), expected.has_value()) << text;
    if (rate) {
      EXPECT_DOUBLE_EQ(*rate, *expected) << text;
    }
  }
}

TEST(KernelCounterRate, BetweenTwoReadingsOfAClockOnTheCounter) {
  EXPECT_DOUBLE_EQ(*TicksPerMicrosecondBetween({1000, 5}, {2445414000 + 1000, 1000000005}),
                   2445.414);
  EXPECT_EQ(TicksPerMicrosecondBetween({-300, 0}, {2700, 1000}), 3000.0);
  EXPECT_FALSE(TicksPerMicrosecondBetween({0, 0}, {3000, 1}));     // 3 THz: no counter
  EXPECT_FALSE(TicksPerMicrosecondBetween({1000, 5}, {2000, 5}));  // the clock stood still
  EXPECT_FALSE(TicksPerMicrosecondBetween({2000, 5}, {1000, 9}));  // the counter went back
}

TEST(KernelCounterRate, FirstSourceThatOffersARateIsTaken) {
  int asked = 0;
  const std::vector<CounterRateSource> sources = {
      [&] {
        ++asked;
        return std::optional<double>();
      },
      [&] {
        ++asked;
        return std::optional<double>(2000.0);
      },
      [&] {
        ++asked;
        return std::optional<double>(3000.0);
      },
  };
  EXPECT_EQ(FirstOfferedRate(sources), 2000.0);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(FirstOfferedRate({}));
}

// A rate from the kernel: no calibration, no millisecond counter read; the time follows it.
TEST(TimerAtKernelRate, TakesTheOfferedRateAtOnce) {
  FakeMachine machine;
  int ticks_read = 0;
  StopwatchClocks clocks = machine.Clocks();
  clocks.ticks = [&] {
    ++ticks_read;
    return machine.ReadTicks();
  };
  ScopedStopwatchClocks scoped(clocks);
  const auto timer = NewTimerAtKernelRate(nullptr, {[] { return std::optional<double>(1500.0); }});
  EXPECT_EQ(ticks_read, 0);
  EXPECT_EQ(timer->ElapsedText(), "0.0");
  timer->Start();
  machine.microseconds += 1234;  // 3000 counter ticks each: 2468 at 1500 per microsecond
  timer->Stop();
  EXPECT_EQ(timer->ElapsedText(), "2468.0");
}

// Where the kernel offers nothing, the designed calibration runs (here on a staged machine,
// so its half second passes at once).
TEST(TimerAtKernelRate, CalibratesWhereNoSourceOffersARate) {
  FakeMachine machine;
  ScopedStopwatchClocks scoped(machine.Clocks());
  const auto timer = NewTimerAtKernelRate(nullptr, {[] { return std::optional<double>(); }});
  EXPECT_EQ(timer->ElapsedText(), "500000.0");
  timer->Start();
  machine.microseconds += 1234;
  timer->Stop();
  EXPECT_EQ(timer->ElapsedText(), "1234.0");
}

// On the machine the tests run on: whatever rate the kernel offers agrees with the
// counter's own calibration, to within 1 % (the calibration counts whole milliseconds).
TEST(KernelCounterRate, KernelsRateAgreesWithTheCalibration) {
  const std::optional<double> kernel_rate = FirstOfferedRate(KernelCounterRateSources());
  if (!kernel_rate)
    GTEST_SKIP() << "this kernel offers no rate for the counter (the batch tool calibrates)";
  Tqox7Timer calibrated(nullptr);
  Tqox7Timer at_kernel_rate(nullptr, *kernel_rate);
  // The same stretch on both: their times stand as the inverse of their rates.
  calibrated.Start();
  at_kernel_rate.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  calibrated.Stop();
  at_kernel_rate.Stop();
  EXPECT_NEAR(at_kernel_rate.ElapsedMicroseconds() / calibrated.ElapsedMicroseconds(), 1.0, 0.01);
}

}  // namespace
