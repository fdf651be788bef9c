/*
 * Converts through std::to_chars into a buffer that holds any int64_t's at most 20 characters.
 */
#include "platform/runtime/int_to_str.h"

#include <charconv>

std::string IntToStr(std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}
