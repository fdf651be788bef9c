/*
 * Tests FormatFloat against patterns made of 0 and # digit placeholders with one optional decimal
 * point. The cases cover rounding, sign, carries into the integer part, values wider than the
 * placeholders, non-numbers and rejected patterns. They also cover the decimal separator, whether
 * it is passed in or taken from LC_NUMERIC. Each parameterised case pairs a pattern and a long
 * double value with the text it must give.
 */
#include "platform/runtime/format_float.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

#include "platform/core/exception.h"

namespace {

struct FormatCase {
  const char* pattern;
  long double value;
  const char* text;
};

// Casts to double only for printing; the value handed to FormatFloat keeps its long double
// precision.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << '"' << c.pattern << "\" " << static_cast<double>(c.value) << " -> \"" << c.text << '"';
}

class FormatFloatWithFullStop : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatWithFullStop, GivesText) {
  const FormatCase& c = GetParam();
  // Passes "." as the separator explicitly, so these cases don't depend on the process locale.
  EXPECT_EQ(FormatFloat(c.pattern, c.value, "."), c.text);
}

// The stopwatch's pattern: all integer digits, one to four decimals.
INSTANTIATE_TEST_SUITE_P(
    TimeTextPattern, FormatFloatWithFullStop,
    testing::Values(
        FormatCase{"#####0.0###", 1234.5, "1234.5"}, FormatCase{"#####0.0###", 12, "12.0"},
        FormatCase{"#####0.0###", 0.25, "0.25"}, FormatCase{"#####0.0###", 3.14159, "3.1416"},
        FormatCase{"#####0.0###", 0.03125, "0.0313"},
        FormatCase{"#####0.0###", 1234567.89, "1234567.89"},
        FormatCase{"#####0.0###", 0.00004, "0.0"}, FormatCase{"#####0.0###", -2.5, "-2.5"},
        // a negative value that rounds to zero has no sign
        FormatCase{"#####0.0###", -0.00004, "0.0"}, FormatCase{"#####0.0###", -0.0, "0.0"},
        FormatCase{"#####0.0###", 0, "0.0"},
        // a carry runs into the integer part
        FormatCase{"#####0.0###", 9.99996, "10.0"}, FormatCase{"#####0.0###", 0.00005, "0.0001"},
        FormatCase{"#####0.0###", -0.03125, "-0.0313"},
        // more integer digits than placeholders
        FormatCase{"#####0.0###", 123456789012.0, "123456789012.0"},
        FormatCase{"#####0.0###", 1e20L, "100000000000000000000.0"},
        // the 18th significant digit decides, not the 19th
        FormatCase{"#####0.0###", 0.12344999999999999999L, "0.1235"},
        FormatCase{"#####0.0###", 500000.00000000006, "500000.0"}));

// A 0 always writes a digit and a # drops it when not needed. So "000" pads 7 to 007, "#.##" gives
// .5 without a leading zero, and halves round away from zero (2.5 to 3, -2.5 to -3).
INSTANTIATE_TEST_SUITE_P(OtherPatterns, FormatFloatWithFullStop,
                         testing::Values(FormatCase{"0", 2.5, "3"}, FormatCase{"0", -2.5, "-3"},
                                         FormatCase{"0.00", 1.5, "1.50"},
                                         FormatCase{"000", 7, "007"}, FormatCase{"#.##", 0.5, ".5"},
                                         FormatCase{"0.##", 3, "3"}));

TEST(FormatFloat, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatFloat("#####0.0###", 1234.5, ","), "1234,5");
}

TEST(FormatFloat, NamesValuesThatAreNoNumbers) {
  EXPECT_EQ(FormatFloat("#####0.0###", __builtin_infl(), "."), "INF");
  EXPECT_EQ(FormatFloat("#####0.0###", -__builtin_infl(), "."), "-INF");
  EXPECT_EQ(FormatFloat("#####0.0###", __builtin_nanl(""), "."), "NAN");
}

// Both a grouping comma and a second decimal point throw EInvalidArgument.
TEST(FormatFloat, RejectsPatternsBeyondDigitPlaceholders) {
  EXPECT_THROW(FormatFloat("#,##0.0", 1, "."), EInvalidArgument);
  EXPECT_THROW(FormatFloat("0.0.0", 1, "."), EInvalidArgument);
}

// Switches LC_NUMERIC for one test and back.
class NumericLocale {
 public:
  // The current LC_NUMERIC name is copied into a string before switching, because a later
  // setlocale call may overwrite the text it returned.
  explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    // A null result means the locale isn't installed; the test asserts on this rather than quietly
    // checking under the old locale.
    available_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  bool available() const { return available_; }

 private:
  std::string previous_;
  bool available_ = false;
};

// The two-argument call reads the separator from LC_NUMERIC: a comma under de_DE.UTF-8 and a full
// stop under C.
TEST(FormatFloat, TakesTheDecimalSeparatorFromTheUserLocale) {
  {
    NumericLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.available()) << "locale de_DE.UTF-8 missing: run scripts/install-deps.sh";
    EXPECT_EQ(FormatFloat("#####0.0###", 1234.5), "1234,5");
  }
  NumericLocale plain("C");
  EXPECT_EQ(FormatFloat("#####0.0###", 1234.5), "1234.5");
}

}  // namespace
