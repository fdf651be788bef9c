#pragma once
// Numbers as text by a digit pattern such as "#####0.0###".
//
// A pattern is made of the digit placeholders '0' (a digit always shown) and '#' (a digit
// shown when it matters), with at most one '.' marking where the decimal separator goes.
// The text holds every digit of the integer part, and at least as many as there are '0'
// placeholders before the '.'; after the separator, at most as many decimals as there are
// placeholders after the '.', trailing zeros dropped down to the last '0' placeholder. The
// value is rounded to that many decimals on its first 18 significant digits, a remainder of
// exactly one half away from zero. There are no thousands separators; a minus sign leads a
// negative value unless it rounds to zero. Any other character in the pattern is an
// EInvalidArgument.

#include <string>

// With the decimal separator of the user's regional settings (DecimalSeparator).
std::string FormatFloat(const std::string& format, long double value);

// With the given decimal separator.
std::string FormatFloat(const std::string& format, long double value,
                        const std::string& decimal_separator);
