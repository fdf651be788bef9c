#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/runtime/int_to_str.h"
#include "stopwatch/qox7components.h"

namespace {

// The one test on the real time-stamp counter and millisecond counter.
TEST(RealClocks, CalibrationTakesHalfASecondAndMarksMeasureForward) {
  const auto before = std::chrono::steady_clock::now();
  Tqox7Timer timer(nullptr);
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_GE(took, std::chrono::milliseconds(500));

  // Right after creation: the calibration's whole milliseconds, at least 500 of them
  // (the tests run in the C locale).
  const double milliseconds = std::round(timer.ElapsedMicroseconds() / 1000);
  EXPECT_GE(milliseconds, 500);
  EXPECT_NEAR(timer.ElapsedMicroseconds(), milliseconds * 1000, 1e-3);
  EXPECT_EQ(timer.ElapsedText(), IntToStr(static_cast<long long>(milliseconds) * 1000) + ".0");

  timer.Start();
  timer.Stop();
  EXPECT_GE(timer.ElapsedMicroseconds(), 0.0);
  EXPECT_LT(timer.ElapsedMicroseconds(), 1e6);
}

}  // namespace
