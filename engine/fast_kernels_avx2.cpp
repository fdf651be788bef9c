// Row kernels for processors with AVX2; this file alone is built with -mavx2 and is entered
// only after the processor has been asked. Eight cells per step, from the kernels written once
// for every set, into a buffer or streamed straight into the destination.

#include <immintrin.h>

#include <array>
#include <utility>

#include "engine/fast_cell_rows.h"
#include "engine/fast_line_streams_avx2.h"
#include "engine/fast_row_kernels.h"

namespace {

using Word = std::uint32_t;

// For interleaving three kinds of words into row order: word n of the row is word n / 3 of
// kind n % 3. One permutation of each kind puts each of its words in the lane that it takes
// in its output vector (word k of kind j goes to lane (3k + j + offset) mod `lanes`, a
// different lane for every k since three does not divide `lanes`); each output vector then
// picks its lanes from the three permuted kinds. With offset 1 the words are moved one place
// on: lane 0 of the first vector is left for the word before.
constexpr int LaneOfWord(int lanes, int kind, int lane, int offset = 0) {
  for (int k = 0; k < lanes; ++k)
    if ((3 * k + kind + offset) % lanes == lane)
      return k;
  return 0;
}

// The lanes of output vector v that kind `kind` fills, as a bit mask.
constexpr int KindLanes(int lanes, int v, int kind, int offset = 0) {
  int mask = 0;
  for (int i = 0; i < lanes; ++i)
    if ((lanes * v + i - offset + 3) % 3 == kind)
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

  // Words even[0..7] and odd[0..7] alternately, as two vectors.
  static void Pairs(Vector (&out)[2], Vector even, Vector odd) {
    const __m256i low = _mm256_unpacklo_epi32(even, odd);   // pairs 0, 1 | 4, 5
    const __m256i high = _mm256_unpackhi_epi32(even, odd);  // pairs 2, 3 | 6, 7
    out[0] = _mm256_permute2x128_si256(low, high, 0x20);
    out[1] = _mm256_permute2x128_si256(low, high, 0x31);
  }
  static void StorePairs(Word* out, Vector even, Vector odd) {
    Vector pairs[2];
    Pairs(pairs, even, odd);
    Store(out, pairs[0]);
    Store(out + 8, pairs[1]);
  }

  template <int Kind, int Offset = 0>
  static Vector Permuted(Vector kind) {
    return _mm256_permutevar8x32_epi32(
        kind, _mm256_setr_epi32(LaneOfWord(8, Kind, 0, Offset), LaneOfWord(8, Kind, 1, Offset),
                                LaneOfWord(8, Kind, 2, Offset), LaneOfWord(8, Kind, 3, Offset),
                                LaneOfWord(8, Kind, 4, Offset), LaneOfWord(8, Kind, 5, Offset),
                                LaneOfWord(8, Kind, 6, Offset), LaneOfWord(8, Kind, 7, Offset)));
  }

  template <int V, int Offset = 0>
  static Vector Picked(Vector kind0, Vector kind1, Vector kind2) {
    // Named constants: an unoptimised build passes a call's value, which the blend refuses.
    constexpr int kLanesOf1 = KindLanes(8, V, 1, Offset);
    constexpr int kLanesOf2 = KindLanes(8, V, 2, Offset);
    return _mm256_blend_epi32(_mm256_blend_epi32(kind0, kind1, kLanesOf1), kind2, kLanesOf2);
  }

  // Word n of out is word n / 3 of kind n % 3, for the eight cells.
  static void InOrder(Vector (&out)[3], Vector kind0, Vector kind1, Vector kind2) {
    const Vector a = Permuted<0>(kind0), b = Permuted<1>(kind1), c = Permuted<2>(kind2);
    out[0] = Picked<0>(a, b, c);
    out[1] = Picked<1>(a, b, c);
    out[2] = Picked<2>(a, b, c);
  }
  static void StoreInOrder(Word* out, Vector kind0, Vector kind1, Vector kind2) {
    Vector words[3];
    InOrder(words, kind0, kind1, kind2);
    for (int v = 0; v < 3; ++v)
      Store(out + 8 * v, words[v]);
  }
};

// Where streamed rows go: each row in order on whole 32-byte groups
// (engine/fast_line_streams_avx2.h).
template <std::size_t kRows>
class StreamedRows {
 public:
  static constexpr bool kRewritable = false;
  explicit StreamedRows(Word* const (&rows)[kRows])
      : streams_(StreamsOf(rows, std::make_index_sequence<kRows>())) {}
  void Pairs(int row, std::size_t, __m256i even, __m256i odd) {
    __m256i words[2];
    Avx2Ops::Pairs(words, even, odd);
    streams_[row].Push(words[0]);
    streams_[row].Push(words[1]);
  }
  void InOrder(int row, std::size_t, __m256i kind0, __m256i kind1, __m256i kind2) {
    __m256i words[3];
    Avx2Ops::InOrder(words, kind0, kind1, kind2);
    for (int v = 0; v < 3; ++v)
      streams_[row].Push(words[v]);
  }
  void Finish(std::size_t) {
    for (GroupStream& stream : streams_)
      stream.Finish();
  }

 private:
  template <std::size_t... k>
  static std::array<GroupStream, kRows> StreamsOf(Word* const (&rows)[kRows],
                                                  std::index_sequence<k...>) {
    return {GroupStream(rows[k])...};
  }
  std::array<GroupStream, kRows> streams_;
};

// Three three-fold rows that each begin one word after a 32-byte boundary, as the rows of a
// picture on whole lines do (word 0 of each row is not the kernel's): the cells' words, moved
// one place on, fill whole groups, each step's first group taking its first word from the step
// before. Saves the realigning of every vector.
class OnGroupsRows3x {
 public:
  static constexpr bool kRewritable = false;
  explicit OnGroupsRows3x(Word* const (&rows)[3]) : rows_{rows[0], rows[1], rows[2]} {}
  void InOrder(int row, std::size_t c, __m256i kind0, __m256i kind1, __m256i kind2) {
    const __m256i a = Avx2Ops::Permuted<0, 1>(kind0), b = Avx2Ops::Permuted<1, 1>(kind1),
                  k = Avx2Ops::Permuted<2, 1>(kind2);
    Word* const group = rows_[row] - 1 + 3 * c;
    const __m256i first = Avx2Ops::Picked<0, 1>(a, b, k);
    if (c == 0)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(group),
                             _mm256_setr_epi32(0, -1, -1, -1, -1, -1, -1, -1), first);
    else  // lane 0: the previous step's last word, lane 0 of its permuted third kind
      _mm256_stream_si256(reinterpret_cast<__m256i*>(group),
                          _mm256_blend_epi32(first, last_kind2_[row], 0x01));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(group + 8), Avx2Ops::Picked<1, 1>(a, b, k));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(group + 16), Avx2Ops::Picked<2, 1>(a, b, k));
    last_kind2_[row] = k;
  }
  // The last cell's third word.
  void Finish(std::size_t cells) {
    if (cells > 0)
      for (int row = 0; row < 3; ++row)
        rows_[row][3 * cells - 1] = static_cast<Word>(_mm256_cvtsi256_si32(last_kind2_[row]));
  }

 private:
  Word* rows_[3];
  __m256i last_kind2_[3] = {};  // the previous step's permuted third kinds
};

bool StartsOneWordIntoAGroup(const Word* row) {
  return (reinterpret_cast<std::uintptr_t>(row) & 31) == 4;
}

using Kernels = CellRowKernels<Avx2Ops>;

// The three destination rows of one source row pair at once, streamed.
void StreamedCellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                        std::size_t count) {
  if (StartsOneWordIntoAGroup(placed) && StartsOneWordIntoAGroup(upper) &&
      StartsOneWordIntoAGroup(lower))
    Kernels::CellRows3xTo<OnGroupsRows3x>(placed, upper, lower, s, t, count);
  else
    Kernels::CellRows3xTo<StreamedRows<3>>(placed, upper, lower, s, t, count);
}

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
      .streamed_cell_rows_2x = Kernels::CellRows2xTo<StreamedRows<2>>,
      .streamed_cell_rows_3x = StreamedCellRows3x,
      .stream_words = StreamWordsAvx2,
  };
  return kernels;
}
