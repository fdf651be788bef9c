#pragma once
// Word-at-a-time forms of the fast blends, for the ends of rows that no full vector covers.
// They compute what the vector kernels compute: integer means for the two-fold blends, and for
// the three-fold blends single-precision products and sums in the formulas' order, rounded to
// the nearest integer with ties to even. That this equals the extended-precision blend for
// every input is checked exhaustively by the blend proof tool.
//
// Internal linkage on purpose: this header is compiled into kernels built for different
// instruction sets, and no copy may stand in for another.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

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

inline unsigned ChannelOf(std::uint32_t word, int shift) {
  return (word >> shift) & 0xFFu;
}

inline std::uint32_t FastThirdMixWord(std::uint32_t nearer, std::uint32_t farther) {
  std::uint32_t word = 0;
  for (int shift = 0; shift < 24; shift += 8)
    word |= static_cast<std::uint32_t>(
                FastTwoWeight(ChannelOf(nearer, shift), ChannelOf(farther, shift)))
            << shift;
  return word;
}

// Both ThirdMix words of two pixels at once, the channels of each word in the lanes of one
// vector: the products and sums of FastThirdMixWord, lane by lane (the top-byte lane's weight
// is 0).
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

inline std::uint32_t FastFourWeightWord(std::uint32_t nearest, std::uint32_t upper_adjacent,
                                        std::uint32_t lower_adjacent, std::uint32_t farthest) {
  std::uint32_t word = 0;
  for (int shift = 0; shift < 24; shift += 8)
    word |= static_cast<std::uint32_t>(
                FastFourWeight(ChannelOf(nearest, shift), ChannelOf(upper_adjacent, shift),
                               ChannelOf(lower_adjacent, shift), ChannelOf(farthest, shift)))
            << shift;
  return word;
}

// Channel means rounded down, without carries between the bytes.
inline std::uint32_t FastHalfMixWord(std::uint32_t p, std::uint32_t q) {
  return ((p & q) + (((p ^ q) >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
}

// Channel means of four rounded up.
inline std::uint32_t FastQuarterMixWord(std::uint32_t p, std::uint32_t q, std::uint32_t s,
                                        std::uint32_t t) {
  std::uint32_t word = 0;
  for (int shift = 0; shift < 24; shift += 8)
    word |= ((ChannelOf(p, shift) + ChannelOf(q, shift) + ChannelOf(s, shift) +
              ChannelOf(t, shift) + 3) >>
             2)
            << shift;
  return word;
}

// The tails of the row kernels, word by word.
inline void PlainCells2xTail(std::uint32_t* out, const std::uint32_t* s, std::size_t from,
                             std::size_t count) {
  for (std::size_t c = from; c < count; ++c) {
    out[2 * c] = s[c];
    out[2 * c + 1] = FastHalfMixWord(s[c], s[c + 1]);
  }
}

inline void BlendCells2xTail(std::uint32_t* out, const std::uint32_t* s, const std::uint32_t* t,
                             std::size_t from, std::size_t count) {
  for (std::size_t c = from; c < count; ++c) {
    out[2 * c] = FastHalfMixWord(s[c], t[c]);
    out[2 * c + 1] = FastQuarterMixWord(s[c], s[c + 1], t[c], t[c + 1]);
  }
}

inline void PlainCells3xTail(std::uint32_t* out, const std::uint32_t* s, std::size_t from,
                             std::size_t count) {
  for (std::size_t c = from; c < count; ++c) {
    out[3 * c] = s[c];
    out[3 * c + 1] = FastThirdMixWord(s[c], s[c + 1]);
    out[3 * c + 2] = FastThirdMixWord(s[c + 1], s[c]);
  }
}

inline void BlendCells3xTail(std::uint32_t* upper, std::uint32_t* lower, const std::uint32_t* s,
                             const std::uint32_t* t, std::size_t from, std::size_t count) {
  for (std::size_t c = from; c < count; ++c) {
    const std::uint32_t current = s[c], right = s[c + 1], below = t[c], below_right = t[c + 1];
    upper[3 * c] = FastThirdMixWord(current, below);
    upper[3 * c + 1] = FastFourWeightWord(current, right, below, below_right);
    upper[3 * c + 2] = FastFourWeightWord(right, current, below_right, below);
    lower[3 * c] = FastThirdMixWord(below, current);
    lower[3 * c + 1] = FastFourWeightWord(below, current, below_right, right);
    lower[3 * c + 2] = FastFourWeightWord(below_right, right, below, current);
  }
}

}  // namespace
