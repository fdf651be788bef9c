/*
 * Formats a number by a digit pattern. The pattern is parsed into a minimum count of integer
 * digits and a minimum and maximum count of decimals. The absolute value is then scaled and
 * rounded into a string of decimal digits, which is split into integer part and decimals and
 * padded and trimmed by the pattern. Rounding works on the digits printed by to_chars, not on
 * floating-point arithmetic.
 */
#include "platform/runtime/format_float.h"

#include <charconv>
#include <cmath>

#include "platform/core/exception.h"
#include "platform/runtime/decimal_separator.h"

namespace {

constexpr int kSignificantDigits = 18;

struct DigitPattern {
  int min_integer_digits = 0;
  int min_decimals = 0;
  int max_decimals = 0;
};

DigitPattern ParseDigitPattern(const std::string& format) {
  DigitPattern pattern;
  bool after_point = false;
  bool seen_integer_zero = false;
  for (char c : format) {
    if (c == '.') {
      if (after_point)
        throw EInvalidArgument("Invalid format pattern: " + format);
      after_point = true;
    } else if (c == '0' || c == '#') {
      if (after_point) {
        ++pattern.max_decimals;
        if (c == '0')
          pattern.min_decimals = pattern.max_decimals;
      } else if (c == '0' || seen_integer_zero) {
        // Every placeholder from the first '0' on must be filled.
        seen_integer_zero = true;
        // In "#0#", the first '#' is skipped while the '0' and the last '#' both count, so
        // min_integer_digits is 2.
        ++pattern.min_integer_digits;
      }
    } else {
      throw EInvalidArgument("Invalid format pattern: " + format);
    }
  }
  return pattern;
}

// The first 18 significant digits of `magnitude` (>= 0, finite) and the power of ten of the
// first one: magnitude ≈ d0.d1d2...d17 × 10^exponent.
std::string SignificantDigits(long double magnitude, int& exponent) {
  char text[64];
  // Asking for 17 digits after the point in scientific form gives 18 significant digits in all.
  const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  std::string digits;
  const char* p = text;
  for (; p != result.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9')
      digits += *p;
  // Steps past the 'e' and any '+', since from_chars takes a leading '-' but not a '+'.
  std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
  return digits;
}

// Adds one to a string of decimal digits, which may grow by one digit.
void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// round(magnitude × 10^decimals) as decimal digits (possibly empty for zero), computed on the
// magnitude's first 18 significant digits with halves rounded up.
std::string ScaledRoundedDigits(long double magnitude, int decimals) {
  int exponent = 0;
  const std::string digits = SignificantDigits(magnitude, exponent);
  if (digits.find_first_not_of('0') == std::string::npos)
    return "";
  // kept is how many leading digits lie before the rounding point. For 1.25 with 1 decimal, the
  // exponent is 0 and kept is 2, so "12" followed by '5' becomes "13".
  const long kept = static_cast<long>(exponent) + 1 + decimals;
  // Below 0, the magnitude is under a tenth of the last decimal place.
  if (kept < 0)
    return "";
  if (kept >= kSignificantDigits)
    return digits + std::string(kept - kSignificantDigits, '0');
  // A kept of 0 still rounds on the first digit: 0.6 with no decimals gives "" and then "1".
  std::string scaled = digits.substr(0, kept);
  if (digits[kept] >= '5')
    Increment(scaled);
  return scaled;
}

}  // namespace

std::string FormatFloat(const std::string& format, long double value) {
  return FormatFloat(format, value, DecimalSeparator());
}

std::string FormatFloat(const std::string& format, long double value,
                        const std::string& decimal_separator) {
  const DigitPattern pattern = ParseDigitPattern(format);
  if (std::isnan(value))
    return "NAN";
  if (std::isinf(value))
    return value < 0 ? "-INF" : "INF";

  std::string scaled = ScaledRoundedDigits(std::fabs(value), pattern.max_decimals);
  const bool is_zero = scaled.find_first_not_of('0') == std::string::npos;
  // Left-padding makes the last max_decimals characters always the decimals: "5" with 2 decimals
  // becomes "05", which reads as 0.05.
  if (scaled.size() < static_cast<std::size_t>(pattern.max_decimals))
    scaled.insert(0, pattern.max_decimals - scaled.size(), '0');

  std::string integer_part = scaled.substr(0, scaled.size() - pattern.max_decimals);
  std::string decimals = scaled.substr(integer_part.size());
  integer_part.erase(0, integer_part.find_first_not_of('0'));  // all of it when zero
  if (integer_part.size() < static_cast<std::size_t>(pattern.min_integer_digits))
    integer_part.insert(0, pattern.min_integer_digits - integer_part.size(), '0');
  // Zeros are dropped only down to min_decimals: 1.50 by "0.0#" keeps "5", and by "0.00" keeps
  // "50".
  while (decimals.size() > static_cast<std::size_t>(pattern.min_decimals) && decimals.back() == '0')
    decimals.pop_back();

  std::string text;
  // -0.001 by "0.00" rounds to empty digits, so is_zero holds and the result is "0.00" with no
  // sign.
  if (value < 0 && !is_zero)
    text += '-';
  text += integer_part;
  if (!decimals.empty())
    text += decimal_separator + decimals;
  return text;
}
