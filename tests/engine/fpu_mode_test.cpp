/*
 * Checks that SetFloatingPointMode leaves the x87 control word at 0x037F and SSE rounding at
 * nearest. It also checks that the mode comes back from four foreign modes, each loaded straight
 * through fldcw and _mm_setcsr. In the restored mode the blend of 1 and 248 must come out as 83.
 * SetFloatingPointMode runs again before the checks, so a failure leaves later tests in the usual
 * mode.
 */
#include "engine/fpu_mode.h"

#include <xmmintrin.h>

#include <gtest/gtest.h>

#include "engine/expansion_unit.h"

namespace {

// 0.66·1 + 0.33·248 lies just above 82.5 in extended precision only.
unsigned BlendOfOneAnd248() {
  PixelWord pair[2];
  ThirdMix(pair, 1, 248);
  // Only the low byte of the first word is read; by the PixelWord tests that byte is the blue
  // channel.
  return pair[0] & 0xFFu;
}

// Pending exception flags are cleared first, so that unmasking raises nothing.
void LoadX87ControlWord(std::uint16_t control) {
  asm volatile("fnclex\n\tfldcw %0" : : "m"(control));
}

}  // namespace

TEST(FloatingPointMode, IsExtendedPrecisionToNearestWithAllExceptionsMasked) {
  SetFloatingPointMode();
  EXPECT_EQ(CurrentX87ControlWord(), 0x037F);
  EXPECT_EQ(CurrentMxcsr() & _MM_ROUND_MASK, static_cast<unsigned>(_MM_ROUND_NEAREST));
}

struct ForeignMode {
  const char* what;
  std::uint16_t x87_control;
  unsigned sse_rounding;
};

class FloatingPointModeFrom : public ::testing::TestWithParam<ForeignMode> {};

TEST_P(FloatingPointModeFrom, IsRestoredAndBlendsAreExactAgain) {
  // Kept so that only the rounding bits change below; the exception masks and other MXCSR bits
  // stay as they were.
  const std::uint32_t mxcsr = CurrentMxcsr();
  LoadX87ControlWord(GetParam().x87_control);
  _mm_setcsr((mxcsr & ~_MM_ROUND_MASK) | GetParam().sse_rounding);
  SetFloatingPointMode();
  // All three readings come from the mode set by the first SetFloatingPointMode call, before the
  // second call can hide a failure.
  const std::uint16_t control = CurrentX87ControlWord();
  const std::uint32_t rounding = CurrentMxcsr() & _MM_ROUND_MASK;
  const unsigned blend = BlendOfOneAnd248();
  SetFloatingPointMode();  // whatever failed above, later tests get the right mode
  EXPECT_EQ(control, 0x037F);
  EXPECT_EQ(rounding, static_cast<unsigned>(_MM_ROUND_NEAREST));
  EXPECT_EQ(blend, 83u);
}

// Each instance is named by its `what`, so every name must be unique and a valid test-name
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Modes, FloatingPointModeFrom,
    ::testing::Values(ForeignMode{"DoublePrecision", 0x027F, _MM_ROUND_UP},
                      ForeignMode{"ExtendedWithTrapsUnmasked", 0x1332, _MM_ROUND_NEAREST},
                      ForeignMode{"SinglePrecisionTowardZero", 0x0C7F, _MM_ROUND_TOWARD_ZERO},
                      ForeignMode{"ExtendedRoundingDown", 0x077F, _MM_ROUND_DOWN}),
    [](const auto& info) { return std::string(info.param.what); });
