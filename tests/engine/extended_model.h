#pragma once
// An integer model of the three-fold blends' arithmetic, independent of the floating-point
// unit: every value is held exactly as a multiple of 2^-66, each product and each sum is
// rounded to a 64-bit significand (to nearest, ties to even), and the final sum to an integer
// (to nearest, ties to even).

#include <cstdint>

// Significand (64 bits, leading bit set) and binary exponent of the five weights:
// weight = significand · 2^exponent.
struct ModelWeight {
  std::uint64_t significand;
  int exponent;
};

inline constexpr ModelWeight kModel066{0xA8F5C28F5C28F5C3u, -64};
inline constexpr ModelWeight kModel033{0xA8F5C28F5C28F5C3u, -65};
inline constexpr ModelWeight kModel036{0xB851EB851EB851ECu, -65};
inline constexpr ModelWeight kModel023{0xEB851EB851EB851Fu, -66};
inline constexpr ModelWeight kModel018{0xB851EB851EB851ECu, -66};

// 0.66·nearer + 0.33·farther.
unsigned ModelTwoWeight(unsigned nearer, unsigned farther);
// 0.36·a + 0.23·b + 0.23·c + 0.18·d, added in that order.
unsigned ModelFourWeight(unsigned a, unsigned b, unsigned c, unsigned d);
