#pragma once
// Integers as decimal text.

#include <cstdint>
#include <string>

// Decimal digits, a minus sign for negatives, no separators; independent of the locale.
std::string IntToStr(std::int64_t value);
