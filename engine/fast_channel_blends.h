#pragma once
// The fast three-fold blends of one channel: single-precision products and sums in the
// formulas' order, rounded to the nearest integer with ties to even, as the vector kernels
// compute them lane by lane (fast_cell_sums.h). That this equals the extended-precision blend
// for every input is checked exhaustively by the blend proof tool; the kernels share the
// weights. The edge words of the passes, one pixel at a time, come from the same arithmetic.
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

// The edge words of the row-pair passes, one pixel at a time. Both ThirdMix words of two
// pixels at once, the channels of each word in the lanes of one vector: FastTwoWeight lane by
// lane (the top-byte lane's weight is 0).
struct ThirdMixPair {
  std::uint32_t nearer_first, nearer_second;
};

inline ThirdMixPair FastThirdMixPair(std::uint32_t first, std::uint32_t second) {
  const __m128i zero = _mm_setzero_si128();
  const auto channels = [&](std::uint32_t word) {
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
  };
  const __m128 near = _mm_setr_ps(kFastNear2, kFastNear2, kFastNear2, 0.0f);
  const __m128 far = _mm_setr_ps(kFastFar2, kFastFar2, kFastFar2, 0.0f);
  const __m128 a = channels(first), b = channels(second);
  const __m128i first_nearer = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(a, near), _mm_mul_ps(b, far)));
  const __m128i second_nearer =
      _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(b, near), _mm_mul_ps(a, far)));
  const __m128i bytes =
      _mm_packus_epi16(_mm_packs_epi32(first_nearer, second_nearer), zero);  // every value <= 252
  return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes)),
          static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)))};
}

// HalfMix: channel means rounded down, without carries between the bytes.
inline std::uint32_t FastHalfMixWord(std::uint32_t p, std::uint32_t q) {
  return ((p & q) + (((p ^ q) >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
}

}  // namespace
