/*
 * Checks that LowerCase changes only ASCII A to Z, leaving neighbours such as @, [, ` and { and
 * non-ASCII bytes alone. Also checks that IntToStr writes plain decimal digits, down to the most
 * negative int64_t.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

#include "platform/runtime/int_to_str.h"
#include "platform/runtime/lower_case.h"

namespace {

TEST(LowerCase, TurnsOnlyAToZ) {
  EXPECT_EQ(LowerCase(".JPG"), ".jpg");
  EXPECT_EQ(LowerCase("Az@[`{09._"), "az@[`{09._");
  EXPECT_EQ(LowerCase("\xC3\x84.BMP"), "\xC3\x84.bmp");  // "Ä" stays as it is
}

TEST(IntToStr, GivesDecimalDigitsWithoutSeparators) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(1000000), "1000000");
  EXPECT_EQ(IntToStr(-700), "-700");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
