// Row kernels for processors with AVX2; this file alone is built with -mavx2 and is entered
// only after the processor has been asked. Eight cells per step, from the kernels written once
// for every set that writes into a buffer.

#include <immintrin.h>

#include "engine/fast_cell_rows.h"
#include "engine/fast_row_kernels.h"

namespace {

using Word = std::uint32_t;

// For interleaving three kinds of words into row order: word n of the row is word n / 3 of
// kind n % 3. One permutation of each kind puts each of its words in the lane that it takes
// in its output vector (word k of kind j goes to lane (3k + j) mod `lanes`, a different lane
// for every k since three does not divide `lanes`); each output vector then picks its lanes
// from the three permuted kinds.
constexpr int LaneOfWord(int lanes, int kind, int lane) {
  for (int k = 0; k < lanes; ++k)
    if ((3 * k + kind) % lanes == lane)
      return k;
  return 0;
}

// The lanes of output vector v that kind `kind` fills, as a bit mask.
constexpr int KindLanes(int lanes, int v, int kind) {
  int mask = 0;
  for (int i = 0; i < lanes; ++i)
    if ((lanes * v + i) % 3 == kind)
      mask |= 1 << i;
  return mask;
}

struct Avx2Ops {
  using Vector = __m256i;
  using Float = __m256;
  static constexpr std::size_t kCells = 8;

  static Vector Load(const Word* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(Word* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Vector Average(Vector a, Vector b) { return _mm256_avg_epu8(a, b); }
  static Vector SubtractBytes(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
  static Vector Bytes(char value) { return _mm256_set1_epi8(value); }
  static Vector Words(int value) { return _mm256_set1_epi32(value); }
  template <int Bits>
  static Vector ShiftWordsLeft(Vector v) {
    return _mm256_slli_epi32(v, Bits);
  }
  static Float ToFloat(Vector v) { return _mm256_cvtepi32_ps(v); }
  static Vector Round(Float v) { return _mm256_cvtps_epi32(v); }  // to nearest, ties to even
  static Float Mul(Float a, Float b) { return _mm256_mul_ps(a, b); }
  static Float Add(Float a, Float b) { return _mm256_add_ps(a, b); }
  static Float Broadcast(float value) { return _mm256_set1_ps(value); }

  // Words even[0..7] and odd[0..7] stored alternately.
  static void StorePairs(Word* out, Vector even, Vector odd) {
    const __m256i low = _mm256_unpacklo_epi32(even, odd);   // pairs 0, 1 | 4, 5
    const __m256i high = _mm256_unpackhi_epi32(even, odd);  // pairs 2, 3 | 6, 7
    Store(out, _mm256_permute2x128_si256(low, high, 0x20));
    Store(out + 8, _mm256_permute2x128_si256(low, high, 0x31));
  }

  template <int Kind>
  static Vector Permuted(Vector kind) {
    return _mm256_permutevar8x32_epi32(
        kind,
        _mm256_setr_epi32(LaneOfWord(8, Kind, 0), LaneOfWord(8, Kind, 1), LaneOfWord(8, Kind, 2),
                          LaneOfWord(8, Kind, 3), LaneOfWord(8, Kind, 4), LaneOfWord(8, Kind, 5),
                          LaneOfWord(8, Kind, 6), LaneOfWord(8, Kind, 7)));
  }

  template <int V>
  static Vector Picked(Vector kind0, Vector kind1, Vector kind2) {
    return _mm256_blend_epi32(_mm256_blend_epi32(kind0, kind1, KindLanes(8, V, 1)), kind2,
                              KindLanes(8, V, 2));
  }

  // out[3k + j] = word k of kind j, for the eight cells k.
  static void StoreInOrder(Word* out, Vector kind0, Vector kind1, Vector kind2) {
    const Vector a = Permuted<0>(kind0), b = Permuted<1>(kind1), c = Permuted<2>(kind2);
    Store(out, Picked<0>(a, b, c));
    Store(out + 8, Picked<1>(a, b, c));
    Store(out + 16, Picked<2>(a, b, c));
  }
};

using Kernels = CellRowKernels<Avx2Ops>;

}  // namespace

void StreamWordsAvx2(Word* to, const Word* from, std::size_t count) {
  for (std::size_t i = 0; i < count; i += 8)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i), Avx2Ops::Load(from + i));
}

const FastRowKernels& Avx2RowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = Kernels::PlainCells2x,
      .plain_cells_3x = Kernels::PlainCells3x,
      .cell_rows_2x = Kernels::CellRows2x,
      .cell_rows_3x = Kernels::CellRows3x,
      .stream_words = StreamWordsAvx2,
  };
  return kernels;
}
