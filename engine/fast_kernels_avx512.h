#pragma once
// The AVX-512 F and BW operations of the row kernels written once (engine/fast_cell_rows.h),
// for the two files built for those instruction sets: fast_kernels_avx512.cpp (F and BW) and
// fast_kernels_avx512vbmi.cpp (also VBMI, whose three-fold kernels place each rounded channel
// with one byte permute). Sixteen cells per step. Beyond the other sets' steps, these kernels
// ask for the source row after the pair ahead of time, convert each pixel's channels once,
// finish rows with masked loads and stores, and have streamed forms whose words leave the
// registers in the row's order and go straight into the destination on whole 64-byte lines
// with non-temporal stores.
//
// Internal linkage on purpose: each file that includes this is built for another instruction
// set, and no copy may stand in for another.

#include <immintrin.h>

#include <algorithm>

// g++ 12's AVX-512 intrinsics start from deliberately undefined vectors, which its flow
// analysis reports as uninitialised once they are inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "engine/fast_cell_rows.h"
#include "engine/fast_line_streams_avx512.h"
#include "engine/fast_row_kernels.h"

namespace {

using Word = std::uint32_t;

struct IndexTable {
  alignas(64) int lanes[16];
};

__m512i Load(const IndexTable& table) {
  return _mm512_load_si512(table.lanes);
}

// Lanes that take words 0-7 (half 0) or 8-15 (half 1) of `even` and `odd` alternately.
constexpr IndexTable AlternateIndex(int half) {
  IndexTable table{};
  for (int i = 0; i < 16; ++i)
    table.lanes[i] = (i & 1) * 16 + 8 * half + i / 2;
  return table;
}
constexpr IndexTable kAlternate[2] = {AlternateIndex(0), AlternateIndex(1)};

// Words even[0..15] and odd[0..15] alternately, as two vectors.
class PairInterleaver {
 public:
  PairInterleaver() : first_(Load(kAlternate[0])), second_(Load(kAlternate[1])) {}
  __m512i Vector(int v, __m512i even, __m512i odd) const {
    return _mm512_permutex2var_epi32(even, v == 0 ? first_ : second_, odd);
  }

 private:
  __m512i first_, second_;
};

// Output vector v of the 48 interleaved words (word n = 3k + j is kind j of cell k), or with
// the words moved one place on (offset 1, the first lane then left for the word before): lanes
// from kinds 0 and 1 side by side, and the lanes that kind 2 fills instead.
constexpr IndexTable FirstTwoKindsIndex(int v, int offset) {
  IndexTable table{};
  for (int i = 0; i < 16; ++i) {
    const int n = 16 * v + i - offset;
    table.lanes[i] = n < 0 || n % 3 == 2 ? 0 : (n % 3) * 16 + n / 3;
  }
  return table;
}
constexpr IndexTable ThirdKindIndex(int v, int offset) {
  IndexTable table{};
  for (int i = 0; i < 16; ++i) {
    const int n = 16 * v + i - offset;
    table.lanes[i] = n >= 0 && n % 3 == 2 ? n / 3 : 0;
  }
  return table;
}
constexpr __mmask16 ThirdKindLanes(int v, int offset) {
  unsigned mask = 0;
  for (int i = 0; i < 16; ++i) {
    const int n = 16 * v + i - offset;
    if (n >= 0 && n % 3 == 2)
      mask |= 1u << i;
  }
  return static_cast<__mmask16>(mask);
}
constexpr IndexTable kFirstTwo[2][3] = {
    {FirstTwoKindsIndex(0, 0), FirstTwoKindsIndex(1, 0), FirstTwoKindsIndex(2, 0)},
    {FirstTwoKindsIndex(0, 1), FirstTwoKindsIndex(1, 1), FirstTwoKindsIndex(2, 1)}};
constexpr IndexTable kThird[2][3] = {
    {ThirdKindIndex(0, 0), ThirdKindIndex(1, 0), ThirdKindIndex(2, 0)},
    {ThirdKindIndex(0, 1), ThirdKindIndex(1, 1), ThirdKindIndex(2, 1)}};
constexpr __mmask16 kThirdLanes[2][3] = {
    {ThirdKindLanes(0, 0), ThirdKindLanes(1, 0), ThirdKindLanes(2, 0)},
    {ThirdKindLanes(0, 1), ThirdKindLanes(1, 1), ThirdKindLanes(2, 1)}};

// Pushes out[3k + j] = word k of kind j, for the sixteen cells k (with offset 1: out[3k + j + 1]).
template <int Offset>
class ThreeKindInterleaver {
 public:
  ThreeKindInterleaver()
      : first_two_{Load(kFirstTwo[Offset][0]), Load(kFirstTwo[Offset][1]),
                   Load(kFirstTwo[Offset][2])},
        third_{Load(kThird[Offset][0]), Load(kThird[Offset][1]), Load(kThird[Offset][2])} {}

  // Words 16v to 16v + 15 of the 48.
  __m512i Vector(int v, __m512i kind0, __m512i kind1, __m512i kind2) const {
    return _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(kind0, first_two_[v], kind1),
                                         kThirdLanes[Offset][v], third_[v], kind2);
  }

 private:
  __m512i first_two_[3], third_[3];
};

// Lanes 0 to n - 1 set.
__mmask16 FirstLanes(std::size_t n) {
  return static_cast<__mmask16>((1u << n) - 1);
}

struct Avx512Ops {
  using Vector = __m512i;
  using Float = __m512;
  static constexpr std::size_t kCells = 16;

  static Vector Load(const Word* p) { return _mm512_loadu_si512(p); }
  static void Store(Word* p, Vector v) { _mm512_storeu_si512(p, v); }
  static Vector Average(Vector a, Vector b) { return _mm512_avg_epu8(a, b); }
  static Vector SubtractBytes(Vector a, Vector b) { return _mm512_sub_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm512_and_si512(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm512_or_si512(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
  static Vector Bytes(char value) { return _mm512_set1_epi8(value); }
  static Vector Words(int value) { return _mm512_set1_epi32(value); }
  // One colour channel of sixteen words, converted as its bits stand in the word: its value
  // times 2^Shift, exactly (the largest, 255 * 2^16, is below 2^24).
  static Float ToFloat(Vector v) { return _mm512_cvtepi32_ps(v); }
  static Vector Round(Float v) { return _mm512_cvtps_epi32(v); }  // to nearest, ties to even
  static Float Mul(Float a, Float b) { return _mm512_mul_ps(a, b); }
  static Float Add(Float a, Float b) { return _mm512_add_ps(a, b); }
  static Float Broadcast(float value) { return _mm512_set1_ps(value); }

  // The bytes above a rounded channel are 0, so a byte shift within each 128-bit lane moves
  // each word on its own.
  template <int Shift>
  static Vector PlaceChannel(Vector words, Vector rounded) {
    return _mm512_or_si512(words, _mm512_bslli_epi128(rounded, Shift / 8));
  }

  // Each lane's right-hand neighbour: lanes 1 to 15 of this block, then lane 0 of the next.
  static Float RightLanes(Float block, Float next) {
    return _mm512_castsi512_ps(
        _mm512_alignr_epi32(_mm512_castps_si512(next), _mm512_castps_si512(block), 1));
  }

  // The lower source row of each two-fold row pair is new to the caches (the upper one was
  // read by the pair before); the kernels ask for the row that the next pair reads first. The
  // passes take the pairs in the order their rows lie in memory, lowest address first, and source
  // rows are evenly spaced, so that row lies one row beyond the higher of s and t. A whole pair's
  // time ahead, its lines arrive in the second-level cache long before they are needed. The address
  // is only computed, never dereferenced. Inlined where it is asked for: as a call the compiler
  // takes it for one without effect and drops it.
  [[gnu::always_inline]] static void PrefetchNextRow(const Word* s, const Word* t, std::size_t c) {
    const auto upper = reinterpret_cast<std::uintptr_t>(s + c);
    const auto lower = reinterpret_cast<std::uintptr_t>(t + c);
    const std::uintptr_t next = upper > lower ? 2 * upper - lower : 2 * lower - upper;
    _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T1);
  }

  static void StorePairs(Word* out, Vector even, Vector odd) {
    const PairInterleaver interleave;
    Store(out, interleave.Vector(0, even, odd));
    Store(out + 16, interleave.Vector(1, even, odd));
  }
  // out[3k + j] = word k of kind j, for the sixteen cells k.
  static void StoreInOrder(Word* out, Vector kind0, Vector kind1, Vector kind2) {
    const ThreeKindInterleaver<0> interleave;
    for (int v = 0; v < 3; ++v)
      Store(out + 16 * v, interleave.Vector(v, kind0, kind1, kind2));
  }

  // The same for the first n cells (n below sixteen): nothing outside those cells' words and
  // their source words is touched.
  static Vector LoadFirst(const Word* p, std::size_t n) {
    return _mm512_maskz_loadu_epi32(FirstLanes(n), p);
  }
  static void StoreFirstPairs(Word* out, std::size_t n, Vector even, Vector odd) {
    const PairInterleaver interleave;
    _mm512_mask_storeu_epi32(out, FirstLanes(std::min<std::size_t>(16, 2 * n)),
                             interleave.Vector(0, even, odd));
    if (n > 8)
      _mm512_mask_storeu_epi32(out + 16, FirstLanes(2 * n - 16), interleave.Vector(1, even, odd));
  }
  static void StoreFirstInOrder(Word* out, std::size_t n, Vector kind0, Vector kind1,
                                Vector kind2) {
    const ThreeKindInterleaver<0> interleave;
    for (std::size_t v = 0; 16 * v < 3 * n; ++v)
      _mm512_mask_storeu_epi32(out + 16 * v, FirstLanes(std::min<std::size_t>(16, 3 * n - 16 * v)),
                               interleave.Vector(static_cast<int>(v), kind0, kind1, kind2));
  }
};

// Where streamed rows go. All of a loop's state is in the policies' members, which stay in
// registers once inlined: the streaming stores could alias any object in memory.

// Both two-fold rows, each in order on whole lines.
class StreamedRows2x {
 public:
  static constexpr bool kRewritable = false;
  explicit StreamedRows2x(Word* const (&rows)[2])
      : streams_{AlignedStream(rows[0]), AlignedStream(rows[1])} {}
  void Pairs(int row, std::size_t, __m512i even, __m512i odd) {
    streams_[row].Push(interleave_.Vector(0, even, odd));
    streams_[row].Push(interleave_.Vector(1, even, odd));
  }
  void Finish(std::size_t) {
    streams_[0].Finish();
    streams_[1].Finish();
  }

 private:
  PairInterleaver interleave_;
  AlignedStream streams_[2];
};

// Three three-fold rows that each begin one word after a 64-byte boundary, as the rows of a
// picture on whole lines do (word 0 of each row is not the kernel's): the cells' words, moved
// one place on, fill whole lines, each block's first line taking its first word from the
// block before.
class OnLinesRows3x {
 public:
  static constexpr bool kRewritable = false;
  explicit OnLinesRows3x(Word* const (&rows)[3]) : rows_{rows[0], rows[1], rows[2]} {}
  void InOrder(int row, std::size_t c, __m512i kind0, __m512i kind1, __m512i kind2) {
    Word* const line = rows_[row] - 1 + 3 * c;
    const __m512i first = interleave_.Vector(0, kind0, kind1, kind2);
    if (c == 0)
      _mm512_mask_storeu_epi32(line, 0xFFFE, first);
    else
      _mm512_stream_si512(
          reinterpret_cast<__m512i*>(line),
          _mm512_mask_alignr_epi32(first, 1, last_kind2_[row], last_kind2_[row], 15));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(line + 16),
                        interleave_.Vector(1, kind0, kind1, kind2));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(line + 32),
                        interleave_.Vector(2, kind0, kind1, kind2));
    last_kind2_[row] = kind2;
  }
  // The last cell's third word.
  void Finish(std::size_t cells) {
    if (cells > 0)
      for (int row = 0; row < 3; ++row)
        _mm512_mask_storeu_epi32(rows_[row] + 3 * cells - 16, 0x8000, last_kind2_[row]);
  }

 private:
  Word* rows_[3];
  const ThreeKindInterleaver<1> interleave_;
  __m512i last_kind2_[3];  // the previous cells' third words
};

// The same for rows anywhere: each row's vectors are realigned to whole lines and streamed;
// the words before the first line and after the last go with plain masked stores.
class RealignedRows3x {
 public:
  static constexpr bool kRewritable = false;
  explicit RealignedRows3x(Word* const (&rows)[3])
      : rows_{rows[0], rows[1], rows[2]},
        splits_{LineSplit(rows[0]), LineSplit(rows[1]), LineSplit(rows[2])} {}
  void InOrder(int row, std::size_t c, __m512i kind0, __m512i kind1, __m512i kind2) {
    const __m512i v0 = interleave_.Vector(0, kind0, kind1, kind2);
    const __m512i v1 = interleave_.Vector(1, kind0, kind1, kind2);
    const __m512i v2 = interleave_.Vector(2, kind0, kind1, kind2);
    const LineSplit& split = splits_[row];
    Word* const line = rows_[row] + 3 * c + split.lead;  // the line that starts in v0
    if (c == 0)
      _mm512_mask_storeu_epi32(rows_[row], FirstLanes(split.lead), v0);
    else
      _mm512_stream_si512(reinterpret_cast<__m512i*>(line - 16), split.Line(last_[row], v0));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(line), split.Line(v0, v1));
    _mm512_stream_si512(reinterpret_cast<__m512i*>(line + 16), split.Line(v1, v2));
    last_[row] = v2;
  }
  void Finish(std::size_t cells) {
    if (cells > 0)
      for (int row = 0; row < 3; ++row)
        _mm512_mask_storeu_epi32(rows_[row] + 3 * cells - 16,
                                 static_cast<__mmask16>(0xFFFFu << splits_[row].lead), last_[row]);
  }

 private:
  Word* rows_[3];
  const ThreeKindInterleaver<0> interleave_;
  const LineSplit splits_[3];
  __m512i last_[3];  // each row's latest vector, whose lanes from `lead` on are not yet stored
};

bool StartsOneWordIntoALine(const Word* row) {
  return (reinterpret_cast<std::uintptr_t>(row) & 63) == 4;
}

// The three destination rows of one source row pair at once, streamed.
template <class Ops>
void StreamedCellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                        std::size_t count) {
  using Kernels = CellRowKernels<Ops>;
  if (StartsOneWordIntoALine(placed) && StartsOneWordIntoALine(upper) &&
      StartsOneWordIntoALine(lower))
    Kernels::template CellRows3xTo<OnLinesRows3x>(placed, upper, lower, s, t, count);
  else
    Kernels::template CellRows3xTo<RealignedRows3x>(placed, upper, lower, s, t, count);
}

// The kernels of a set of AVX-512 operations; its buffers go on as the AVX2 set sends its own.
template <class Ops>
FastRowKernels Avx512KernelsOf() {
  using Kernels = CellRowKernels<Ops>;
  return {
      .plain_cells_2x = Kernels::PlainCells2x,
      .plain_cells_3x = Kernels::PlainCells3x,
      .cell_rows_2x = Kernels::CellRows2x,
      .cell_rows_3x = Kernels::CellRows3x,
      .streamed_cell_rows_2x = Kernels::template CellRows2xTo<StreamedRows2x>,
      .streamed_cell_rows_3x = StreamedCellRows3x<Ops>,
      .stream_words = StreamWordsAvx2,
  };
}

}  // namespace
