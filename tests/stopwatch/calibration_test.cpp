#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "fake_machine.h"
#include "platform/runtime/component.h"
#include "stopwatch/qox7components.h"
#include "stopwatch/stopwatch_clocks.h"

namespace {

struct CalibrationCase {
  const char* name;
  std::uint32_t first_ticks;
  std::uint32_t tick_period_ms;
  const char* text_after_creation;  // the calibration's length in microseconds
};

void PrintTo(const CalibrationCase& c, std::ostream* out) {
  *out << c.name;
}

class Calibration : public testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, LastsFiveHundredMillisecondsFromAStepOfTheCounter) {
  FakeMachine machine;
  machine.first_ticks = GetParam().first_ticks;
  machine.tick_period_ms = GetParam().tick_period_ms;
  ScopedStopwatchClocks clocks(machine.Clocks());

  Tqox7Timer timer(nullptr);
  EXPECT_EQ(timer.ElapsedText(), GetParam().text_after_creation);
  // The clock stands still while a stopwatch measures, so the ticks per microsecond found
  // by the calibration turn 3000 counter ticks into one microsecond.
  timer.Start();
  machine.microseconds += 1234;
  timer.Stop();
  EXPECT_EQ(timer.ElapsedText(), "1234.0");
}

INSTANTIATE_TEST_SUITE_P(
    MillisecondCounters, Calibration,
    testing::Values(CalibrationCase{"EveryMillisecond", 1000, 1, "500000.0"},
                    // a coarse counter steps past the 500: a larger whole number of thousands
                    CalibrationCase{"EverySixteenMilliseconds", 1000, 16, "512000.0"},
                    CalibrationCase{"WrapDuringTheWait", 0xFFFFFF00u, 1, "500000.0"},
                    CalibrationCase{"WrapAtTheFirstStep", 0xFFFFFFF0u, 16, "512000.0"},
                    CalibrationCase{"WrapWithACoarseCounter", 0xFFFFFE00u, 16, "512000.0"}),
    [](const testing::TestParamInfo<CalibrationCase>& info) { return info.param.name; });

TEST(Calibration, DividesAndScalesInExtendedPrecisionAndRoundsOnce) {
  // D = 1.5e9 counter ticks over M = 516 ms (a counter stepping every 129 ms). Rounding to
  // double after the division, or computing in double, or scaling by the double 0.001
  // gives a TicksPerMicrosecond one unit lower in the last place.
  FakeMachine machine;
  machine.tick_period_ms = 129;
  machine.scripted_counter = {0, 1500000000};
  ScopedStopwatchClocks clocks(machine.Clocks());
  Tqox7Timer timer(nullptr);

  const long double ticks = 1500000000;
  const double ticks_per_microsecond = static_cast<double>(ticks / 516 * 0.001L);
  const double expected = static_cast<double>(ticks / ticks_per_microsecond);
  const double in_double = static_cast<double>(ticks / (1500000000.0 / 516 * 0.001));
  ASSERT_NE(expected, in_double);
  EXPECT_EQ(timer.ElapsedMicroseconds(), expected);
  EXPECT_EQ(timer.ElapsedText(), "516000.0");
}

TEST(Calibration, BelongsToTheOwnerThatFreesIt) {
  FakeMachine machine;
  ScopedStopwatchClocks clocks(machine.Clocks());
  TComponent owner(nullptr);
  auto* timer = new Tqox7Timer(&owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), timer);
}

}  // namespace
