// The counter's rate without calibrating: the arithmetic of each source's figures, every
// source on this machine against the designed calibration, and the batch stopwatch falling
// back to the calibration where no source offers a rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "fake_machine.h"
#include "stopwatch/counter_rate.h"
#include "stopwatch/timer_at_known_rate.h"

namespace {

struct TimeStampLeavesCase {
  TimeStampLeaves leaves;
  std::optional<double> ticks_per_microsecond;
};

TEST(CounterRate, FromTheProcessorsTimeStampLeaves) {
  const TimeStampLeavesCase cases[] = {
      {{.denominator = 2, .numerator = 176, .crystal_hertz = 24000000}, 2112.0},
      {{.denominator = 3, .numerator = 250, .crystal_hertz = 38400000}, 3200.0},
      {{.denominator = 2, .numerator = 200, .crystal_hertz = 25000000, .base_megahertz = 1},
       2500.0},  // the crystal's figure holds over the base frequency
      {{.denominator = 2, .numerator = 300, .crystal_hertz = 0, .base_megahertz = 3000},
       3000.0},  // no crystal stated: the base frequency
      {{.denominator = 2, .numerator = 300}, std::nullopt},  // neither
      {{.denominator = 0, .numerator = 300, .crystal_hertz = 24000000}, std::nullopt},
      {{.denominator = 2, .numerator = 0, .crystal_hertz = 24000000}, std::nullopt},
      {{.denominator = 1, .numerator = 1, .crystal_hertz = 1000}, std::nullopt},  // 1 kHz
  };
  for (const TimeStampLeavesCase& c : cases) {
    const std::optional<double> rate = TicksPerMicrosecondFromTimeStampLeaves(c.leaves);
    ASSERT_EQ(rate.has_value(), c.ticks_per_microsecond.has_value()) << c.leaves.numerator;
    if (rate) {
      EXPECT_NEAR(*rate, *c.ticks_per_microsecond, 1e-9) << c.leaves.numerator;
    }
  }
}

TEST(CounterRate, FromTheHypervisorsKilohertz) {
  EXPECT_DOUBLE_EQ(*TicksPerMicrosecondFromKilohertz(2445414), 2445.414);
  EXPECT_FALSE(TicksPerMicrosecondFromKilohertz(0));           // not filled in
  EXPECT_FALSE(TicksPerMicrosecondFromKilohertz(999));         // below 1 MHz
  EXPECT_FALSE(TicksPerMicrosecondFromKilohertz(4000000000));  // 4 THz
}

TEST(CounterRate, BetweenTwoReadingsOfTheCounterAndAClock) {
  EXPECT_DOUBLE_EQ(*TicksPerMicrosecondBetween({1000, 5}, {2445414000 + 1000, 1000000005}),
                   2445.414);
  EXPECT_EQ(TicksPerMicrosecondBetween({-300, 0}, {2700, 1000}), 3000.0);
  EXPECT_FALSE(TicksPerMicrosecondBetween({0, 0}, {3000, 1}));     // 3 THz: no counter
  EXPECT_FALSE(TicksPerMicrosecondBetween({1000, 5}, {2000, 5}));  // the clock stood still
  EXPECT_FALSE(TicksPerMicrosecondBetween({2000, 5}, {1000, 9}));  // the counter went back
}

// The clock's readings fell somewhere within their spreads: the bound is their sum against
// the ticks between them, and a nanosecond each.
TEST(CounterRate, ErrorBoundOfTwoReadings) {
  EXPECT_NEAR(RelativeErrorBetween({0, 0, 50}, {1000100, 2000000, 50}), 1e-4 + 1e-6, 1e-12);
  EXPECT_NEAR(RelativeErrorBetween({0, 0, 0}, {5000000, 2000000, 0}), 1e-6, 1e-12);
  EXPECT_EQ(RelativeErrorBetween({0, 0, 600}, {1000, 2000000, 600}),
            std::numeric_limits<double>::infinity());  // spread over all the ticks between
  EXPECT_EQ(RelativeErrorBetween({0, 5, 0}, {1000, 5, 0}),
            std::numeric_limits<double>::infinity());  // the clock stood still
}

TEST(CounterRate, FirstSourceThatOffersARateIsTaken) {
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

// A rate offered: no calibration, no millisecond counter read; the time follows it.
TEST(TimerAtKnownRate, TakesTheOfferedRateAtOnce) {
  FakeMachine machine;
  int ticks_read = 0;
  StopwatchClocks clocks = machine.Clocks();
  clocks.ticks = [&] {
    ++ticks_read;
    return machine.ReadTicks();
  };
  ScopedStopwatchClocks scoped(clocks);
  const auto timer = NewTimerAtKnownRate(nullptr, {[] { return std::optional<double>(1500.0); }});
  EXPECT_EQ(ticks_read, 0);
  EXPECT_EQ(timer->ElapsedText(), "0.0");
  timer->Start();
  machine.microseconds += 1234;  // 3000 counter ticks each: 2468 at 1500 per microsecond
  timer->Stop();
  EXPECT_EQ(timer->ElapsedText(), "2468.0");
}

// Where no source offers a rate, the designed calibration runs (here on a staged machine,
// so its half second passes at once).
TEST(TimerAtKnownRate, CalibratesWhereNoSourceOffersARate) {
  FakeMachine machine;
  ScopedStopwatchClocks scoped(machine.Clocks());
  const auto timer = NewTimerAtKnownRate(nullptr, {[] { return std::optional<double>(); }});
  EXPECT_EQ(timer->ElapsedText(), "500000.0");
  timer->Start();
  machine.microseconds += 1234;
  timer->Stop();
  EXPECT_EQ(timer->ElapsedText(), "1234.0");
}

// On the machine the tests run on: every source that offers a rate agrees with the designed
// calibration (half a second against the millisecond counter), and the measurement against
// the raw clock offers one everywhere. 2 %: the calibration itself is off by a millisecond or
// a scheduler slice in its 500 (a wrong source is off by far more: a base frequency that is
// not the counter's, or a unit).
TEST(CounterRate, EveryOfferedRateAgreesWithTheCalibration) {
  ASSERT_TRUE(RateMeasuredAgainstTheRawClock().has_value());
  const std::pair<const char*, std::optional<double>> offered[] = {
      {"stated by the hypervisor", RateStatedByTheHypervisor()},
      {"stated by the processor", RateStatedByTheProcessor()},
      {"measured against the raw clock", RateMeasuredAgainstTheRawClock()},
      {"the machine's", MachineCounterRate()},
  };
  Tqox7Timer calibrated(nullptr);
  std::vector<std::pair<const char*, std::unique_ptr<Tqox7Timer>>> at_offered_rates;
  for (const auto& [source, rate] : offered) {
    if (rate)
      at_offered_rates.emplace_back(source, std::make_unique<Tqox7Timer>(nullptr, *rate));
  }
  // The same stretch on all: their times stand as the inverse of their rates.
  calibrated.Start();
  for (const auto& [source, timer] : at_offered_rates)
    timer->Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  calibrated.Stop();
  for (const auto& [source, timer] : at_offered_rates)
    timer->Stop();
  for (const auto& [source, timer] : at_offered_rates) {
    EXPECT_NEAR(timer->ElapsedMicroseconds() / calibrated.ElapsedMicroseconds(), 1.0, 0.02)
        << source;
  }
}

}  // namespace
