#pragma once
// Size arithmetic that cannot overflow: every size about to be allocated passes through here.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/core/exception.h"

// a × b, or EOutOfMemory when the product does not fit in size_t.
inline std::size_t CheckedMul(std::size_t a, std::size_t b) {
  std::size_t product = 0;
  if (__builtin_mul_overflow(a, b, &product))
    throw EOutOfMemory();
  return product;
}

// a + b, or EOutOfMemory when the sum does not fit in size_t.
inline std::size_t CheckedAdd(std::size_t a, std::size_t b) {
  std::size_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    throw EOutOfMemory();
  return sum;
}

// factor × side, a bitmap's side after enlarging; EOutOfMemory when it leaves int's range,
// since no bitmap of that size can be made.
inline int CheckedScaledSide(int side, int factor) {
  int scaled = 0;
  if (__builtin_mul_overflow(side, factor, &scaled))
    throw EOutOfMemory();
  return scaled;
}

// Bytes of a picture of 32-bit pixels; throws EOutOfMemory when they cannot be counted.
inline std::size_t CheckedPixelBytes(std::size_t width, std::size_t height) {
  return CheckedMul(CheckedMul(width, height), 4);
}
