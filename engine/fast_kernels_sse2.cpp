// Row kernels for the x86-64 baseline (SSE2 only): four cells per step, from the kernels
// written once for every set that writes into a buffer.

#include <emmintrin.h>

#include "engine/fast_cell_rows.h"
#include "engine/fast_row_kernels.h"

namespace {

using Word = std::uint32_t;

struct Sse2Ops {
  using Vector = __m128i;
  using Float = __m128;
  static constexpr std::size_t kCells = 4;

  static Vector Load(const Word* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(Word* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Vector Average(Vector a, Vector b) { return _mm_avg_epu8(a, b); }
  static Vector SubtractBytes(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  static Vector Bytes(char value) { return _mm_set1_epi8(value); }
  static Vector Words(int value) { return _mm_set1_epi32(value); }
  template <int Bits>
  static Vector ShiftWordsLeft(Vector v) {
    return _mm_slli_epi32(v, Bits);
  }
  static Float ToFloat(Vector v) { return _mm_cvtepi32_ps(v); }
  static Vector Round(Float v) { return _mm_cvtps_epi32(v); }  // to nearest, ties to even
  static Float Mul(Float a, Float b) { return _mm_mul_ps(a, b); }
  static Float Add(Float a, Float b) { return _mm_add_ps(a, b); }
  static Float Broadcast(float value) { return _mm_set1_ps(value); }

  static void StorePairs(Word* out, Vector even, Vector odd) {
    Store(out, _mm_unpacklo_epi32(even, odd));
    Store(out + 4, _mm_unpackhi_epi32(even, odd));
  }

  // Lanes 0 and 1 of `low` (as indexed by First0, First1) and two of `high`.
  template <int First0, int First1, int Second0, int Second1>
  static Vector Shuffled(Vector low, Vector high) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high),
                                           _MM_SHUFFLE(Second1, Second0, First1, First0)));
  }

  // out[3k + j] = word k of kind j, for the four cells k: a0 b0 c0 a1 | b1 c1 a2 b2 |
  // c2 a3 b3 c3, each vector two words from one word-wise interleaving and two from another.
  static void StoreInOrder(Word* out, Vector a, Vector b, Vector c) {
    const Vector ab_low = _mm_unpacklo_epi32(a, b), ca_low = _mm_unpacklo_epi32(c, a);
    const Vector bc_low = _mm_unpacklo_epi32(b, c), ab_high = _mm_unpackhi_epi32(a, b);
    const Vector ca_high = _mm_unpackhi_epi32(c, a), bc_high = _mm_unpackhi_epi32(b, c);
    Store(out, Shuffled<0, 1, 0, 3>(ab_low, ca_low));
    Store(out + 4, Shuffled<2, 3, 0, 1>(bc_low, ab_high));
    Store(out + 8, Shuffled<0, 3, 2, 3>(ca_high, bc_high));
  }
};

using Kernels = CellRowKernels<Sse2Ops>;

void StreamWords(Word* to, const Word* from, std::size_t count) {
  for (std::size_t i = 0; i < count; i += 8) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), Sse2Ops::Load(from + i));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 4), Sse2Ops::Load(from + i + 4));
  }
}

}  // namespace

const FastRowKernels& Sse2RowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = Kernels::PlainCells2x,
      .plain_cells_3x = Kernels::PlainCells3x,
      .cell_rows_2x = Kernels::CellRows2x,
      .cell_rows_3x = Kernels::CellRows3x,
      .stream_words = StreamWords,
  };
  return kernels;
}
