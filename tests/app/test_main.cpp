// Runs the window's tests on Qt's offscreen platform (by default on a 1920 × 1080 screen),
// with a stopwatch whose calibration takes no half second.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/fpu_mode.h"
#include "platform/ui/application.h"
#include "stopwatch/stopwatch_clocks.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests))
    return RUN_ALL_TESTS();
  setenv("QT_QPA_PLATFORM", APP_TESTS_PLATFORM, 0);
  SetFloatingPointMode();
  TApplication application(argc, argv);
  // A millisecond counter that steps at every reading.
  std::uint32_t milliseconds = 0;
  ScopedStopwatchClocks clocks({{}, [&milliseconds] { return ++milliseconds; }});
  return RUN_ALL_TESTS();
}
