#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "stopwatch/qox7components.h"

namespace {

// The one test on the real time-stamp counter and millisecond counter.
TEST(RealClocks, CalibrationTakesHalfASecondAndMarksMeasureForward) {
  const auto before = std::chrono::steady_clock::now();
  Tqox7Timer timer(nullptr);
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_GE(took, std::chrono::milliseconds(500));

  // Right after creation: the calibration's whole milliseconds, at least 500 of them.
  EXPECT_TRUE(std::regex_match(timer.ElapsedText(), std::regex("[0-9]+000[.,]0")))
      << timer.ElapsedText();
  EXPECT_GE(timer.ElapsedMicroseconds(), 499999.999);

  timer.Start();
  timer.Stop();
  EXPECT_GE(timer.ElapsedMicroseconds(), 0.0);
  EXPECT_LT(timer.ElapsedMicroseconds(), 1e6);
}

}  // namespace
