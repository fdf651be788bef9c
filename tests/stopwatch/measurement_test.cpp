/*
 * Checks the stopwatch's marks against a FakeMachine, whose counter runs at 3000 ticks per
 * microsecond, so staged microseconds come back as exact figures. Scripted counter readings give
 * Start and Stop chosen values, down to single ticks and the limits of the signed 64-bit range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "fake_machine.h"
#include "platform/core/exception.h"
#include "stopwatch/qox7components.h"
#include "stopwatch/stopwatch_clocks.h"

namespace {

class Measurement : public testing::Test {
 protected:
  FakeMachine machine;
  // Members are built in declaration order, so these clocks are in place before the timer below is
  // created.
  ScopedStopwatchClocks clocks{machine.Clocks()};
  Tqox7Timer timer{nullptr};
};

TEST_F(Measurement, StopBeforeStartGivesANegativeTime) {
  timer.Start();
  machine.microseconds += 100;
  timer.Stop();
  machine.microseconds += 250;
  timer.Start();  // a new start after the stop
  // Start at 0, stop at 100, start again at 350 microseconds: 100 − 350 = −250.
  EXPECT_EQ(timer.ElapsedMicroseconds(), -250.0);
  EXPECT_EQ(timer.ElapsedText(), "-250.0");
}

TEST_F(Measurement, ReportsTheSameTextUntilTheNextMark) {
  timer.Start();
  machine.microseconds += 3;
  // ReadCounter moves no time, so this is 9000 ticks past the start reading; Stop sees 9001, which
  // is 3.0003 microseconds in the text.
  machine.scripted_counter = {machine.ReadCounter() + 1};  // 3 µs and one counter tick
  timer.Stop();
  const std::string first = timer.ElapsedText();
  EXPECT_EQ(first, "3.0003");
  EXPECT_EQ(timer.ElapsedText(), first);
}

TEST_F(Measurement, KeepsTheClocksInPlaceWhenItWasCreated) {
  FakeMachine later_machine;
  later_machine.microseconds = 1000000;
  const ScopedStopwatchClocks later_clocks(later_machine.Clocks());
  timer.Start();
  machine.microseconds += 7;
  timer.Stop();
  EXPECT_EQ(timer.ElapsedText(), "7.0");
}

struct MarkCase {
  std::int64_t start;
  std::int64_t stop;
  bool overflows;
};

void PrintTo(const MarkCase& c, std::ostream* out) {
  *out << "start " << c.start << ", stop " << c.stop;
}

class MarkDifference : public Measurement, public testing::WithParamInterface<MarkCase> {};

TEST_P(MarkDifference, OverflowsOnlyBeyondTheSigned64BitRange) {
  machine.scripted_counter = {GetParam().start, GetParam().stop};
  timer.Start();
  timer.Stop();
  if (GetParam().overflows) {
    EXPECT_THROW(timer.ElapsedMicroseconds(), EIntOverflow);
    // Checks the message as well as the type, and on the text path too.
    try {
      (void)timer.ElapsedText();
      ADD_FAILURE() << "no error";
    } catch (const EIntOverflow& error) {
      EXPECT_STREQ(error.what(), "Integer overflow");
    }
  } else {
    EXPECT_NO_THROW(timer.ElapsedText());
  }
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Stop − start: kMax + 1, kMin − 1 and nearly 2^64 leave the range, while kMax, kMin + 1 and −1000
// fit.
INSTANTIATE_TEST_SUITE_P(CounterReadings, MarkDifference,
                         testing::Values(MarkCase{kMin + 5, kMax - 5, true},
                                         MarkCase{-1, kMax, true}, MarkCase{kMax, -2, true},
                                         MarkCase{0, kMax, false}, MarkCase{-1, kMin, false},
                                         MarkCase{kMax, kMax - 1000, false}));

}  // namespace
