#pragma once
// The fast three-fold blends of one channel: single-precision products and sums in the
// formulas' order, rounded to the nearest integer with ties to even, as the vector kernels
// compute them lane by lane (fast_cell_sums.h). That this equals the extended-precision blend
// for every input is checked exhaustively by the blend proof tool; the kernels share the
// weights.
//
// Internal linkage on purpose: this header is compiled into kernels built for different
// instruction sets, and no copy may stand in for another.

#include <emmintrin.h>

namespace {

// The three-fold weights rounded to single precision; the top-byte lane of a vector weight is
// 0 so that blends come out with a top byte of 0.
constexpr float kFastNear2 = 0.66f;
constexpr float kFastFar2 = 0.33f;
constexpr float kFastNearest4 = 0.36f;
constexpr float kFastAdjacent4 = 0.23f;
constexpr float kFastFarthest4 = 0.18f;

inline int RoundToNearestEven(float value) {
  return _mm_cvtss_si32(_mm_set_ss(value));  // MXCSR rounding: to nearest, ties to even
}

inline int FastTwoWeight(unsigned nearer, unsigned farther) {
  const float near_term = kFastNear2 * static_cast<float>(nearer);
  const float far_term = kFastFar2 * static_cast<float>(farther);
  return RoundToNearestEven(near_term + far_term);
}

inline int FastFourWeight(unsigned nearest, unsigned upper_adjacent, unsigned lower_adjacent,
                          unsigned farthest) {
  float sum = kFastNearest4 * static_cast<float>(nearest);
  sum = sum + kFastAdjacent4 * static_cast<float>(upper_adjacent);
  sum = sum + kFastAdjacent4 * static_cast<float>(lower_adjacent);
  sum = sum + kFastFarthest4 * static_cast<float>(farthest);
  return RoundToNearestEven(sum);
}

}  // namespace
