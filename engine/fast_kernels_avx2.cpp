// Row kernels for processors with AVX2; this file alone is built with -mavx2 and is entered
// only after the processor has been asked. Two-fold: eight words at a time with byte averages.
// Three-fold: two pixels per vector, four channels each, in single precision; eight cells per
// step, whose words are packed to bytes and then interleaved three ways.

#include <immintrin.h>

#include "engine/fast_row_kernels.h"
#include "engine/fast_word_blends.h"

namespace {

using Word = std::uint32_t;

__m256i Load8(const Word* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
void Store8(Word* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__m256i LowBits() {
  return _mm256_set1_epi8(1);
}
__m256i ChannelMask() {
  return _mm256_set1_epi32(0x00FFFFFF);
}

// Channel means rounded down: the byte average rounds up, so take back the odd bit.
__m256i HalfMix8(__m256i p, __m256i q) {
  const __m256i up = _mm256_avg_epu8(p, q);
  return _mm256_and_si256(_mm256_sub_epi8(up, _mm256_and_si256(_mm256_xor_si256(p, q), LowBits())),
                          ChannelMask());
}

// Means of four rounded up, from averages of averages: those overshoot by one exactly when
// both pair sums and the sum of the two averages are odd.
__m256i QuarterMix8(__m256i p, __m256i q, __m256i s, __m256i t) {
  const __m256i pq = _mm256_avg_epu8(p, q);
  const __m256i st = _mm256_avg_epu8(s, t);
  const __m256i over = _mm256_and_si256(
      _mm256_and_si256(_mm256_xor_si256(p, q), _mm256_xor_si256(s, t)), _mm256_xor_si256(pq, st));
  return _mm256_and_si256(
      _mm256_sub_epi8(_mm256_avg_epu8(pq, st), _mm256_and_si256(over, LowBits())), ChannelMask());
}

// Words even[0..7] and odd[0..7] stored alternately.
void StorePairs(Word* out, __m256i even, __m256i odd) {
  const __m256i low = _mm256_unpacklo_epi32(even, odd);   // pairs 0, 1 | 4, 5
  const __m256i high = _mm256_unpackhi_epi32(even, odd);  // pairs 2, 3 | 6, 7
  Store8(out, _mm256_permute2x128_si256(low, high, 0x20));
  Store8(out + 8, _mm256_permute2x128_si256(low, high, 0x31));
}

void PlainCells2x(Word* out, const Word* s, std::size_t count) {
  std::size_t c = 0;
  for (; c + 8 <= count; c += 8) {
    const __m256i current = Load8(s + c);
    StorePairs(out + 2 * c, current, HalfMix8(current, Load8(s + c + 1)));
  }
  PlainCells2xTail(out, s, c, count);
}

void BlendCells2x(Word* out, const Word* s, const Word* t, std::size_t count) {
  std::size_t c = 0;
  for (; c + 8 <= count; c += 8) {
    const __m256i current = Load8(s + c), below = Load8(t + c);
    StorePairs(out + 2 * c, HalfMix8(current, below),
               QuarterMix8(current, Load8(s + c + 1), below, Load8(t + c + 1)));
  }
  BlendCells2xTail(out, s, t, c, count);
}

// Two neighbouring pixels' channels as 32-bit integers, top bytes included.
__m256i WidenPair(const Word* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// A weight in the colour lanes of both pixels and 0 in their top-byte lanes.
__m256 Weight(float w) {
  return _mm256_setr_ps(w, w, w, 0.0f, w, w, w, 0.0f);
}

__m256i Round(__m256 v) {
  return _mm256_cvtps_epi32(v);  // to nearest, ties to even
}

// Eight cells' words of one kind, as four vectors of two pixels' 32-bit channels (cells 0, 1 |
// 2, 3 | 4, 5 | 6, 7), packed to bytes. The packs work within 128-bit halves, so the words
// come out as cells 0, 2, 4, 6, 1, 3, 5, 7.
__m256i PackCells(const __m256i pairs[4]) {
  return _mm256_packus_epi16(_mm256_packus_epi32(pairs[0], pairs[1]),
                             _mm256_packus_epi32(pairs[2], pairs[3]));
}

// Where cell k's word lies in a packed vector.
constexpr int PackedSlot(int k) {
  return (k & 1) * 4 + (k >> 1);
}

// For output vector v of the 24 interleaved words (word n = 3k + j is kind j of cell k), the
// lane of kind j's packed vector that slot i takes (0 where slot i holds another kind).
constexpr int SourceLane(int v, int j, int i) {
  const int n = 8 * v + i;
  return n % 3 == j ? PackedSlot(n / 3) : 0;
}

template <int v>
__m256i Interleaved(__m256i kind0, __m256i kind1, __m256i kind2) {
  const auto lanes = [](int j) {
    return _mm256_setr_epi32(SourceLane(v, j, 0), SourceLane(v, j, 1), SourceLane(v, j, 2),
                             SourceLane(v, j, 3), SourceLane(v, j, 4), SourceLane(v, j, 5),
                             SourceLane(v, j, 6), SourceLane(v, j, 7));
  };
  // Slots of kind 1 and kind 2 in this vector: word n has kind n mod 3.
  constexpr int kMask1 = v == 0 ? 0x92 : v == 1 ? 0x24 : 0x49;
  constexpr int kMask2 = v == 0 ? 0x24 : v == 1 ? 0x49 : 0x92;
  const __m256i a = _mm256_permutevar8x32_epi32(kind0, lanes(0));
  const __m256i b = _mm256_permutevar8x32_epi32(kind1, lanes(1));
  const __m256i c = _mm256_permutevar8x32_epi32(kind2, lanes(2));
  return _mm256_blend_epi32(_mm256_blend_epi32(a, b, kMask1), c, kMask2);
}

// Stores out[3k + j] = word of kind j of cell k, for the eight cells k.
void StoreThreeKinds(Word* out, const __m256i kind0[4], const __m256i kind1[4],
                     const __m256i kind2[4]) {
  const __m256i p0 = PackCells(kind0), p1 = PackCells(kind1), p2 = PackCells(kind2);
  Store8(out, Interleaved<0>(p0, p1, p2));
  Store8(out + 8, Interleaved<1>(p0, p1, p2));
  Store8(out + 16, Interleaved<2>(p0, p1, p2));
}

void PlainCells3x(Word* out, const Word* s, std::size_t count) {
  const __m256 near = Weight(kFastNear2), far = Weight(kFastFar2);
  std::size_t c = 0;
  for (; c + 8 <= count; c += 8) {
    __m256i placed[4], toward_right[4], toward_left[4];
    for (int k = 0; k < 4; ++k) {
      const Word* at = s + c + 2 * k;
      placed[k] = WidenPair(at);
      const __m256 current = _mm256_cvtepi32_ps(placed[k]);
      const __m256 right = _mm256_cvtepi32_ps(WidenPair(at + 1));
      toward_right[k] =
          Round(_mm256_add_ps(_mm256_mul_ps(current, near), _mm256_mul_ps(right, far)));
      toward_left[k] =
          Round(_mm256_add_ps(_mm256_mul_ps(right, near), _mm256_mul_ps(current, far)));
    }
    StoreThreeKinds(out + 3 * c, placed, toward_right, toward_left);
  }
  PlainCells3xTail(out, s, c, count);
}

__m256i FourWeight(__m256 nearest, __m256 upper_adjacent, __m256 lower_adjacent, __m256 farthest) {
  return Round(_mm256_add_ps(_mm256_add_ps(_mm256_add_ps(nearest, upper_adjacent), lower_adjacent),
                             farthest));
}

void BlendCells3x(Word* upper, Word* lower, const Word* s, const Word* t, std::size_t count) {
  const __m256 near2 = Weight(kFastNear2), far2 = Weight(kFastFar2);
  const __m256 nearest4 = Weight(kFastNearest4), adjacent4 = Weight(kFastAdjacent4),
               farthest4 = Weight(kFastFarthest4);
  std::size_t c = 0;
  for (; c + 8 <= count; c += 8) {
    __m256i up0[4], up1[4], up2[4], down0[4], down1[4], down2[4];
    for (int k = 0; k < 4; ++k) {
      const std::size_t at = c + 2 * k;
      const __m256 current = _mm256_cvtepi32_ps(WidenPair(s + at));
      const __m256 right = _mm256_cvtepi32_ps(WidenPair(s + at + 1));
      const __m256 below = _mm256_cvtepi32_ps(WidenPair(t + at));
      const __m256 below_right = _mm256_cvtepi32_ps(WidenPair(t + at + 1));
      const __m256 current_nearest = _mm256_mul_ps(current, nearest4);
      const __m256 current_adjacent = _mm256_mul_ps(current, adjacent4);
      const __m256 current_farthest = _mm256_mul_ps(current, farthest4);
      const __m256 right_nearest = _mm256_mul_ps(right, nearest4);
      const __m256 right_adjacent = _mm256_mul_ps(right, adjacent4);
      const __m256 right_farthest = _mm256_mul_ps(right, farthest4);
      const __m256 below_nearest = _mm256_mul_ps(below, nearest4);
      const __m256 below_adjacent = _mm256_mul_ps(below, adjacent4);
      const __m256 below_farthest = _mm256_mul_ps(below, farthest4);
      const __m256 below_right_nearest = _mm256_mul_ps(below_right, nearest4);
      const __m256 below_right_adjacent = _mm256_mul_ps(below_right, adjacent4);
      const __m256 below_right_farthest = _mm256_mul_ps(below_right, farthest4);
      up0[k] = Round(_mm256_add_ps(_mm256_mul_ps(current, near2), _mm256_mul_ps(below, far2)));
      up1[k] = FourWeight(current_nearest, right_adjacent, below_adjacent, below_right_farthest);
      up2[k] = FourWeight(right_nearest, current_adjacent, below_right_adjacent, below_farthest);
      down0[k] = Round(_mm256_add_ps(_mm256_mul_ps(below, near2), _mm256_mul_ps(current, far2)));
      down1[k] = FourWeight(below_nearest, current_adjacent, below_right_adjacent, right_farthest);
      down2[k] = FourWeight(below_right_nearest, right_adjacent, below_adjacent, current_farthest);
    }
    StoreThreeKinds(upper + 3 * c, up0, up1, up2);
    StoreThreeKinds(lower + 3 * c, down0, down1, down2);
  }
  BlendCells3xTail(upper, lower, s, t, c, count);
}

}  // namespace

const FastRowKernels& Avx2RowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = PlainCells2x,
      .blend_cells_2x = BlendCells2x,
      .plain_cells_3x = PlainCells3x,
      .blend_cells_3x = BlendCells3x,
  };
  return kernels;
}
