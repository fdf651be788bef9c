// Row kernels for processors with AVX2; this file alone is built with -mavx2 and is entered
// only after the processor has been asked. Eight cells per step, both (two-fold) or all three
// (three-fold) destination rows of a source row pair in one pass: two-fold from byte averages,
// three-fold in single precision with one colour channel of eight pixels per vector.

#include <immintrin.h>

#include <algorithm>

#include "engine/fast_byte_mixes.h"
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

struct Avx2Ops {
  using Vector = __m256i;
  static Vector Average(Vector a, Vector b) { return _mm256_avg_epu8(a, b); }
  static Vector SubtractBytes(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
  static Vector Bytes(char value) { return _mm256_set1_epi8(value); }
  static Vector Words(int value) { return _mm256_set1_epi32(value); }
};
using Mixes = ByteMixes<Avx2Ops>;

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
    StorePairs(out + 2 * c, current, Mixes::HalfMix(current, Load8(s + c + 1)));
  }
  PlainCells2xTail(out, s, c, count);
}

// Three-fold row pairs, one colour channel of eight pixels per vector: the layout of the
// AVX-512 kernels at half their width. A channel is converted as its bits stand in the word
// (its value times 2^Shift, exactly) and multiplied by the weight divided by 2^Shift, which
// rounds each product as the word-by-word forms do.
template <int Shift>
__m256 ChannelOf(__m256i words) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(words, _mm256_set1_epi32(0xFF << Shift)));
}

template <int Shift>
__m256 WeightFor(float weight) {
  return _mm256_set1_ps(weight / static_cast<float>(1 << Shift));
}

// The eight blended words of each of eight cells: placed-row words 1 and 2, upper-row words
// 0 to 2, lower-row words 0 to 2.
struct CellWords {
  __m256i of[8];
};

// Adds one channel's blends, rounded to the nearest integer with ties to even, into byte
// Shift / 8 of the words. Each product is computed once and shared by the sums that use it;
// the sums keep each formula's order.
template <int Shift>
[[gnu::always_inline]] inline void AddChannel(CellWords& words, __m256i current_words,
                                              __m256i right_words, __m256i below_words,
                                              __m256i below_right_words) {
  const __m256 current = ChannelOf<Shift>(current_words), right = ChannelOf<Shift>(right_words),
               below = ChannelOf<Shift>(below_words),
               below_right = ChannelOf<Shift>(below_right_words);
  const __m256 near2 = WeightFor<Shift>(kFastNear2), far2 = WeightFor<Shift>(kFastFar2);
  const __m256 nearest4 = WeightFor<Shift>(kFastNearest4),
               adjacent4 = WeightFor<Shift>(kFastAdjacent4),
               farthest4 = WeightFor<Shift>(kFastFarthest4);
  const auto mul = [](__m256 a, __m256 b) { return _mm256_mul_ps(a, b); };
  const auto add = [](__m256 a, __m256 b) { return _mm256_add_ps(a, b); };
  const __m256 current_near = mul(current, near2), current_far = mul(current, far2),
               current_adjacent = mul(current, adjacent4);
  const __m256 right_adjacent = mul(right, adjacent4), below_adjacent = mul(below, adjacent4),
               below_right_adjacent = mul(below_right, adjacent4);
  const __m256 sums[8] = {
      add(current_near, mul(right, far2)),
      add(mul(right, near2), current_far),
      add(current_near, mul(below, far2)),
      add(add(add(mul(current, nearest4), right_adjacent), below_adjacent),
          mul(below_right, farthest4)),
      add(add(add(mul(right, nearest4), current_adjacent), below_right_adjacent),
          mul(below, farthest4)),
      add(mul(below, near2), current_far),
      add(add(add(mul(below, nearest4), current_adjacent), below_right_adjacent),
          mul(right, farthest4)),
      add(add(add(mul(below_right, nearest4), right_adjacent), below_adjacent),
          mul(current, farthest4)),
  };
  for (int i = 0; i < 8; ++i) {
    const __m256i rounded = _mm256_cvtps_epi32(sums[i]);
    words.of[i] =
        Shift == 0 ? rounded : _mm256_or_si256(words.of[i], _mm256_slli_epi32(rounded, Shift));
  }
}

// For output vector v of the 24 interleaved words of eight cells in order (word n = 3k + j is
// kind j of cell k), the lane of kind j's vector that slot i takes (0 where another kind's).
constexpr int NaturalLane(int v, int j, int i) {
  const int n = 8 * v + i;
  return n % 3 == j ? n / 3 : 0;
}

template <int v>
__m256i InterleavedInOrder(__m256i kind0, __m256i kind1, __m256i kind2) {
  const auto lanes = [](int j) {
    return _mm256_setr_epi32(NaturalLane(v, j, 0), NaturalLane(v, j, 1), NaturalLane(v, j, 2),
                             NaturalLane(v, j, 3), NaturalLane(v, j, 4), NaturalLane(v, j, 5),
                             NaturalLane(v, j, 6), NaturalLane(v, j, 7));
  };
  constexpr int kMask1 = v == 0 ? 0x92 : v == 1 ? 0x24 : 0x49;
  constexpr int kMask2 = v == 0 ? 0x24 : v == 1 ? 0x49 : 0x92;
  const __m256i a = _mm256_permutevar8x32_epi32(kind0, lanes(0));
  const __m256i b = _mm256_permutevar8x32_epi32(kind1, lanes(1));
  const __m256i c = _mm256_permutevar8x32_epi32(kind2, lanes(2));
  return _mm256_blend_epi32(_mm256_blend_epi32(a, b, kMask1), c, kMask2);
}

void StoreInOrder(Word* out, __m256i kind0, __m256i kind1, __m256i kind2) {
  Store8(out, InterleavedInOrder<0>(kind0, kind1, kind2));
  Store8(out + 8, InterleavedInOrder<1>(kind0, kind1, kind2));
  Store8(out + 16, InterleavedInOrder<2>(kind0, kind1, kind2));
}

// All three three-fold rows of source rows s and t, eight cells per step.
// These kernels write with plain stores, so a row's last cells that no whole step covers are
// done by one more step that ends on the last cell, writing some words a second time with the
// same values: a narrow row's tail costs one step, not a word-by-word loop.
void CellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                std::size_t count) {
  const auto step = [&](std::size_t c) {
    const __m256i current = Load8(s + c), right = Load8(s + c + 1), below = Load8(t + c),
                  below_right = Load8(t + c + 1);
    CellWords words;
    AddChannel<0>(words, current, right, below, below_right);
    AddChannel<8>(words, current, right, below, below_right);
    AddChannel<16>(words, current, right, below, below_right);
    StoreInOrder(placed + 3 * c, current, words.of[0], words.of[1]);
    StoreInOrder(upper + 3 * c, words.of[2], words.of[3], words.of[4]);
    StoreInOrder(lower + 3 * c, words.of[5], words.of[6], words.of[7]);
  };
  if (count < 8) {
    PlainCells3xTail(placed, s, 0, count);
    BlendCells3xTail(upper, lower, s, t, 0, count);
    return;
  }
  for (std::size_t c = 0; c + 8 <= count; c += 8)
    step(c);
  if (count % 8 != 0)
    step(count - 8);
}

// Both two-fold rows of source rows s and t, each source word loaded once for both.
void CellRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t count) {
  const auto step = [&](std::size_t c) {
    const __m256i current = Load8(s + c), right = Load8(s + c + 1), below = Load8(t + c);
    StorePairs(even + 2 * c, current, Mixes::HalfMix(current, right));
    StorePairs(odd + 2 * c, Mixes::HalfMix(current, below),
               Mixes::QuarterMix(current, right, below, Load8(t + c + 1)));
  };
  if (count < 8) {
    PlainCells2xTail(even, s, 0, count);
    BlendCells2xTail(odd, s, t, 0, count);
    return;
  }
  for (std::size_t c = 0; c + 8 <= count; c += 8)
    step(c);
  if (count % 8 != 0)
    step(count - 8);
}

// The row of placed pixels alone: the placed row of the row-pair kernel on the row paired with
// itself (for the few rows that have no pair), its two blend rows left in scratch space.
void PlainCells3x(Word* out, const Word* s, std::size_t count) {
  constexpr std::size_t kCells = 256;
  Word upper[3 * kCells], lower[3 * kCells];
  for (std::size_t c = 0; c < count; c += kCells)
    CellRows3x(out + 3 * c, upper, lower, s + c, s + c, std::min(kCells, count - c));
}

}  // namespace

const FastRowKernels& Avx2RowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = PlainCells2x,
      .plain_cells_3x = PlainCells3x,
      .cell_rows_2x = CellRows2x,
      .cell_rows_3x = CellRows3x,
  };
  return kernels;
}
