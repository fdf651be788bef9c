#pragma once
// The AVX-512 F and BW row kernels (three-fold ones also with VBMI byte permutes), for the
// two files built for those instruction sets: fast_kernels_avx512.cpp (F and BW) and
// fast_kernels_avx512vbmi.cpp (also VBMI). Sixteen cells per step: two-fold from byte
// averages, three-fold in single precision with one colour channel of sixteen pixels per
// vector. The row-pair kernels do both (two-fold) or all three (three-fold) destination rows of
// a source row pair in one pass, into a buffer or, streamed, straight into the destination:
// there the words leave the registers in the row's order and are stored on whole 64-byte lines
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

#include "engine/fast_byte_mixes.h"
#include "engine/fast_cell_sums.h"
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

// The lower source row of each row pair is new to the caches (the upper one was read by the
// pair before); the kernels ask for the row that the next pair reads first. The passes take the
// pairs in the order their rows lie in memory, lowest address first, and source rows are evenly
// spaced, so that row lies one row beyond the higher of s and t. A whole pair's time ahead, its
// lines arrive in the second-level cache long before they are needed. The address is only computed,
// never dereferenced.
void PrefetchNextRow(const Word* s, const Word* t, std::size_t c) {
  const auto upper = reinterpret_cast<std::uintptr_t>(s + c);
  const auto lower = reinterpret_cast<std::uintptr_t>(t + c);
  const std::uintptr_t next = upper > lower ? 2 * upper - lower : 2 * lower - upper;
  _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T1);
}

__m512i Load16(const Word* p) {
  return _mm512_loadu_si512(p);
}

struct Avx512Ops {
  using Vector = __m512i;
  static Vector Average(Vector a, Vector b) { return _mm512_avg_epu8(a, b); }
  static Vector SubtractBytes(Vector a, Vector b) { return _mm512_sub_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm512_and_si512(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
  static Vector Bytes(char value) { return _mm512_set1_epi8(value); }
  static Vector Words(int value) { return _mm512_set1_epi32(value); }
};
using Mixes = ByteMixes<Avx512Ops>;

// Lanes that take words 0-7 (half 0) or 8-15 (half 1) of `even` and `odd` alternately.
constexpr IndexTable AlternateIndex(int half) {
  IndexTable table{};
  for (int i = 0; i < 16; ++i)
    table.lanes[i] = (i & 1) * 16 + 8 * half + i / 2;
  return table;
}
constexpr IndexTable kAlternate[2] = {AlternateIndex(0), AlternateIndex(1)};

template <class Stream>
void PushPairs(Stream& out, __m512i even, __m512i odd, __m512i first, __m512i second) {
  out.Push(_mm512_permutex2var_epi32(even, first, odd));
  out.Push(_mm512_permutex2var_epi32(even, second, odd));
}

void PlainCells2x(Word* out, const Word* s, std::size_t count) {
  const __m512i first = Load(kAlternate[0]), second = Load(kAlternate[1]);
  CachedStream stream(out);
  std::size_t c = 0;
  for (; c + 16 <= count; c += 16) {
    const __m512i current = Load16(s + c);
    PushPairs(stream, current, Mixes::HalfMix(current, Load16(s + c + 1)), first, second);
  }
  if (c < count)  // the last cells: the AVX2 kernel, its steps narrower
    Avx2RowKernels().plain_cells_2x(out + 2 * c, s + c, count - c);
}

// Both destination rows of one source row pair in one pass, so that each source word is
// loaded once for both; into a buffer (CachedStream) or the destination (AlignedStream).
template <class Stream>
void CellRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t count) {
  const __m512i first = Load(kAlternate[0]), second = Load(kAlternate[1]);
  Stream even_stream(even), odd_stream(odd);
  std::size_t c = 0;
  for (; c + 16 <= count; c += 16) {
    PrefetchNextRow(s, t, c);
    const __m512i current = Load16(s + c), right = Load16(s + c + 1), below = Load16(t + c);
    PushPairs(even_stream, current, Mixes::HalfMix(current, right), first, second);
    PushPairs(odd_stream, Mixes::HalfMix(current, below),
              Mixes::QuarterMix(current, right, below, Load16(t + c + 1)), first, second);
  }
  even_stream.Finish();
  odd_stream.Finish();
  if (Stream::kPlainStores && c < count && count >= 16) {
    // One more step that ends on the last cell, rewriting some words with the same values.
    const std::size_t last = count - 16;
    const __m512i current = Load16(s + last), right = Load16(s + last + 1),
                  below = Load16(t + last);
    Stream even_end(even + 2 * last), odd_end(odd + 2 * last);
    PushPairs(even_end, current, Mixes::HalfMix(current, right), first, second);
    PushPairs(odd_end, Mixes::HalfMix(current, below),
              Mixes::QuarterMix(current, right, below, Load16(t + last + 1)), first, second);
    return;
  }
  if (c < count)  // the last cells: the AVX2 kernel, its steps narrower, with plain stores
    Avx2RowKernels().cell_rows_2x(even + 2 * c, odd + 2 * c, s + c, t + c, count - c);
}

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

// One colour channel of sixteen words, converted as its bits stand in the word: its value
// times 2^Shift, exactly (the largest, 255 * 2^16, is below 2^24).
template <int Shift>
__m512 ChannelOf(__m512i words) {
  return _mm512_cvtepi32_ps(_mm512_and_si512(words, _mm512_set1_epi32(0xFF << Shift)));
}

struct Avx512FloatOps {
  using Float = __m512;
  static Float Mul(Float a, Float b) { return _mm512_mul_ps(a, b); }
  static Float Add(Float a, Float b) { return _mm512_add_ps(a, b); }
  static Float Broadcast(float value) { return _mm512_set1_ps(value); }
};

// How rounded channels are put into their bytes: by one VBMI byte permute each, or by a byte
// shift and an or (AVX-512 BW only).
enum class Placing { kByteShift, kBytePermute };

// Byte permutations that put byte 4k of a second vector into byte 4k + Channel of each word of
// the first, keeping the first's other bytes.
struct BytePlacement {
  alignas(64) unsigned char lanes[64];
};
constexpr BytePlacement PlacementOf(int channel) {
  BytePlacement placement{};
  for (int i = 0; i < 64; ++i)
    placement.lanes[i] =
        static_cast<unsigned char>(i % 4 == channel ? 64 + i - channel : i);  // 64+: 2nd vector
  return placement;
}
constexpr BytePlacement kChannelPlacement[3] = {PlacementOf(0), PlacementOf(1), PlacementOf(2)};

// The VBMI two-table byte permute: bytes of `first` and `second` as `index` picks them. There
// only in the file built for VBMI, the one that instantiates the byte-permute kernels.
template <Placing kPlacing>
__m512i PermuteBytes(__m512i first, __m512i index, __m512i second);
#if defined(__AVX512VBMI__)
template <>
inline __m512i PermuteBytes<Placing::kBytePermute>(__m512i first, __m512i index, __m512i second) {
  return _mm512_permutex2var_epi8(first, index, second);
}
#endif

// Adds a channel's sums, rounded to the nearest integer with ties to even, into byte Shift / 8
// of the words (the words' byte there is still 0).
template <int Shift, Placing kPlacing>
__m512i WithChannel(__m512i words, __m512 sums) {
  const __m512i rounded = _mm512_cvtps_epi32(sums);
  if (Shift == 0)
    return rounded;
  if constexpr (kPlacing == Placing::kBytePermute)
    return PermuteBytes<kPlacing>(words, _mm512_load_si512(kChannelPlacement[Shift / 8].lanes),
                                  rounded);
  // The bytes above a rounded channel are 0, so a byte shift within each 128-bit lane moves
  // each word on its own.
  return _mm512_or_si512(words, _mm512_bslli_epi128(rounded, Shift / 8));
}

// The eight blended words of the three rows of sixteen cells, built one channel at a time so
// that few vectors are live at once (with all three channels in flight the kernel spilled).
struct CellWords3x {
  __m512i placed1, placed2, upper0, upper1, upper2, lower0, lower1, lower2;
};

struct CellInputs3x {
  __m512i current, right, below, below_right;
};

// Inlined wherever it is used: as a call its vectors go through memory.
template <int Shift, Placing kPlacing>
[[gnu::always_inline]] inline void AddChannel(CellWords3x& out, __m512 current, __m512 right,
                                              __m512 below, __m512 below_right) {
  const CellSums<Avx512FloatOps> sums =
      CellSumsOf<Avx512FloatOps, Shift>(current, right, below, below_right);
  __m512i* words[8] = {&out.placed1, &out.placed2, &out.upper0, &out.upper1,
                       &out.upper2,  &out.lower0,  &out.lower1, &out.lower2};
  for (int i = 0; i < 8; ++i)
    *words[i] = WithChannel<Shift, kPlacing>(*words[i], sums.of[i]);
}

template <int Shift, Placing kPlacing>
[[gnu::always_inline]] inline void AddChannelOf(CellWords3x& out, const CellInputs3x& in) {
  AddChannel<Shift, kPlacing>(out, ChannelOf<Shift>(in.current), ChannelOf<Shift>(in.right),
                              ChannelOf<Shift>(in.below), ChannelOf<Shift>(in.below_right));
}

template <Placing kPlacing>
[[gnu::always_inline]] inline CellWords3x CellWordsOf(const CellInputs3x& in) {
  CellWords3x words;
  AddChannelOf<0, kPlacing>(words, in);
  AddChannelOf<8, kPlacing>(words, in);
  AddChannelOf<16, kPlacing>(words, in);
  return words;
}

// Sixteen pixels of the two source rows of a pair, converted channel by channel.
struct SourceBlock {
  __m512 upper[3], lower[3];
};

[[gnu::always_inline]] inline SourceBlock SourceBlockAt(const Word* s, const Word* t,
                                                        std::size_t c) {
  const __m512i upper = Load16(s + c), lower = Load16(t + c);
  return {{ChannelOf<0>(upper), ChannelOf<8>(upper), ChannelOf<16>(upper)},
          {ChannelOf<0>(lower), ChannelOf<8>(lower), ChannelOf<16>(lower)}};
}

// Each lane's right-hand neighbour: lanes 1 to 15 of this block, then lane 0 of the next.
__m512 RightOf(__m512 block, __m512 next) {
  return _mm512_castsi512_ps(
      _mm512_alignr_epi32(_mm512_castps_si512(next), _mm512_castps_si512(block), 1));
}

// The words of the cells of `block`, whose right-hand neighbours are taken from it and `next`
// rather than converted again.
template <Placing kPlacing>
[[gnu::always_inline]] inline CellWords3x CellWordsOf(const SourceBlock& block,
                                                      const SourceBlock& next) {
  CellWords3x words;
  AddChannel<0, kPlacing>(words, block.upper[0], RightOf(block.upper[0], next.upper[0]),
                          block.lower[0], RightOf(block.lower[0], next.lower[0]));
  AddChannel<8, kPlacing>(words, block.upper[1], RightOf(block.upper[1], next.upper[1]),
                          block.lower[1], RightOf(block.lower[1], next.lower[1]));
  AddChannel<16, kPlacing>(words, block.upper[2], RightOf(block.upper[2], next.upper[2]),
                           block.lower[2], RightOf(block.lower[2], next.lower[2]));
  return words;
}

// Cells c to c + n - 1 (n below sixteen) of the three rows, from masked loads and with masked
// stores: nothing outside those cells' words and their source words is touched.
template <Placing kPlacing>
void FewCellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                   std::size_t c, std::size_t n, const ThreeKindInterleaver<0>& interleave) {
  if (n == 0)
    return;
  const __mmask16 lanes = static_cast<__mmask16>((1u << n) - 1);
  const CellInputs3x in{
      _mm512_maskz_loadu_epi32(lanes, s + c), _mm512_maskz_loadu_epi32(lanes, s + c + 1),
      _mm512_maskz_loadu_epi32(lanes, t + c), _mm512_maskz_loadu_epi32(lanes, t + c + 1)};
  const CellWords3x words = CellWordsOf<kPlacing>(in);
  const std::size_t word_count = 3 * n;
  for (int v = 0; v < 3; ++v) {
    const std::size_t from = 16 * static_cast<std::size_t>(v);
    if (from >= word_count)
      break;
    const std::size_t here = std::min<std::size_t>(16, word_count - from);
    const __mmask16 store = static_cast<__mmask16>((1u << here) - 1);
    const std::size_t at = 3 * c + from;
    _mm512_mask_storeu_epi32(placed + at, store,
                             interleave.Vector(v, in.current, words.placed1, words.placed2));
    _mm512_mask_storeu_epi32(upper + at, store,
                             interleave.Vector(v, words.upper0, words.upper1, words.upper2));
    _mm512_mask_storeu_epi32(lower + at, store,
                             interleave.Vector(v, words.lower0, words.lower1, words.lower2));
  }
}

// The eight words of sixteen cells of the three rows, as three kinds of words each.
struct CellKinds3x {
  __m512i of[3][3];  // [row: placed, upper, lower][kind]
};

CellKinds3x KindsOf(__m512i placed0, const CellWords3x& words) {
  return {{{placed0, words.placed1, words.placed2},
           {words.upper0, words.upper1, words.upper2},
           {words.lower0, words.lower1, words.lower2}}};
}

template <Placing kPlacing>
[[gnu::always_inline]] inline CellKinds3x CellKindsAt(const Word* s, const Word* t, std::size_t c) {
  PrefetchNextRow(s, t, c);
  const CellInputs3x in{Load16(s + c), Load16(s + c + 1), Load16(t + c), Load16(t + c + 1)};
  return KindsOf(in.current, CellWordsOf<kPlacing>(in));
}

// Calls store(c, kinds) for the blocks of sixteen cells from cell 0 that lie wholly in the
// row, in order; returns the number of cells they cover. While the next block lies in the row
// too, the cells' right-hand neighbours are the converted channels of this block and the next
// moved on a lane: each pixel is converted once instead of twice.
template <Placing kPlacing, class Store>
[[gnu::always_inline]] inline std::size_t ForEachBlock3x(const Word* s, const Word* t,
                                                         std::size_t count, Store store) {
  std::size_t c = 0;
  if (count >= 31) {
    SourceBlock block = SourceBlockAt(s, t, 0);
    for (; c + 31 <= count; c += 16) {
      PrefetchNextRow(s, t, c);
      const SourceBlock next = SourceBlockAt(s, t, c + 16);
      store(c, KindsOf(Load16(s + c), CellWordsOf<kPlacing>(block, next)));
      block = next;
    }
  }
  for (; c + 16 <= count; c += 16)
    store(c, CellKindsAt<kPlacing>(s, t, c));
  return c;
}

// Whole vectors of cells into three rows that each begin one word after a 64-byte boundary,
// as the rows of a picture on whole lines do (word 0 of each row is not the kernel's): the
// cells' words, moved one place on, fill whole lines, each block's first line taking its first
// word from the block before. Returns the number of cells done.
template <Placing kPlacing>
std::size_t CellRowsOnLines3x(Word* const (&rows)[3], const Word* s, const Word* t,
                              std::size_t count) {
  const ThreeKindInterleaver<1> interleave;
  __m512i last_kind2[3];  // the previous cells' third words
  const auto store = [&](std::size_t c, const CellKinds3x& kinds) {
    for (int row = 0; row < 3; ++row) {
      const __m512i* kind = kinds.of[row];
      Word* const line = rows[row] - 1 + 3 * c;
      const __m512i first = interleave.Vector(0, kind[0], kind[1], kind[2]);
      if (c == 0)
        _mm512_mask_storeu_epi32(line, 0xFFFE, first);
      else
        _mm512_stream_si512(
            reinterpret_cast<__m512i*>(line),
            _mm512_mask_alignr_epi32(first, 1, last_kind2[row], last_kind2[row], 15));
      _mm512_stream_si512(reinterpret_cast<__m512i*>(line + 16),
                          interleave.Vector(1, kind[0], kind[1], kind[2]));
      _mm512_stream_si512(reinterpret_cast<__m512i*>(line + 32),
                          interleave.Vector(2, kind[0], kind[1], kind[2]));
      last_kind2[row] = kind[2];
    }
  };
  const std::size_t c = ForEachBlock3x<kPlacing>(s, t, count, store);
  if (c > 0)
    for (int row = 0; row < 3; ++row)  // the last cell's third word
      _mm512_mask_storeu_epi32(rows[row] + 3 * c - 16, 0x8000, last_kind2[row]);
  return c;
}

// The same for rows anywhere: each row's vectors are realigned to whole lines and streamed;
// the words before the first line and after the last go with plain masked stores.
template <Placing kPlacing>
std::size_t CellRowsRealigned3x(Word* const (&rows)[3], const Word* s, const Word* t,
                                std::size_t count) {
  const ThreeKindInterleaver<0> interleave;
  const LineSplit splits[3] = {LineSplit(rows[0]), LineSplit(rows[1]), LineSplit(rows[2])};
  __m512i last[3];  // each row's latest vector, whose lanes from `lead` on are not yet stored
  const auto store = [&](std::size_t c, const CellKinds3x& kinds) {
    for (int row = 0; row < 3; ++row) {
      const __m512i* kind = kinds.of[row];
      const __m512i v0 = interleave.Vector(0, kind[0], kind[1], kind[2]);
      const __m512i v1 = interleave.Vector(1, kind[0], kind[1], kind[2]);
      const __m512i v2 = interleave.Vector(2, kind[0], kind[1], kind[2]);
      const LineSplit& split = splits[row];
      Word* const line = rows[row] + 3 * c + split.lead;  // the line that starts in v0
      if (c == 0)
        _mm512_mask_storeu_epi32(rows[row], static_cast<__mmask16>((1u << split.lead) - 1), v0);
      else
        _mm512_stream_si512(reinterpret_cast<__m512i*>(line - 16), split.Line(last[row], v0));
      _mm512_stream_si512(reinterpret_cast<__m512i*>(line), split.Line(v0, v1));
      _mm512_stream_si512(reinterpret_cast<__m512i*>(line + 16), split.Line(v1, v2));
      last[row] = v2;
    }
  };
  const std::size_t c = ForEachBlock3x<kPlacing>(s, t, count, store);
  if (c > 0)
    for (int row = 0; row < 3; ++row)
      _mm512_mask_storeu_epi32(rows[row] + 3 * c - 16,
                               static_cast<__mmask16>(0xFFFFu << splits[row].lead), last[row]);
  return c;
}

bool StartsOneWordIntoALine(const Word* row) {
  return (reinterpret_cast<std::uintptr_t>(row) & 63) == 4;
}

// The three destination rows of one source row pair at once: the row of placed pixels,
// then the two rows of blends below it. All of a loop's state is in locals, so that it stays
// in registers: the streaming stores could alias any object in memory. The cells that no
// whole vector covers are done with masked vectors, not word by word.
template <Placing kPlacing>
void StreamedCellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                        std::size_t count) {
  Word* const rows[3] = {placed, upper, lower};
  const bool on_lines = StartsOneWordIntoALine(placed) && StartsOneWordIntoALine(upper) &&
                        StartsOneWordIntoALine(lower);
  const std::size_t c = on_lines ? CellRowsOnLines3x<kPlacing>(rows, s, t, count)
                                 : CellRowsRealigned3x<kPlacing>(rows, s, t, count);
  FewCellRows3x<kPlacing>(placed, upper, lower, s, t, c, count - c, ThreeKindInterleaver<0>());
}

// The same into a buffer in the first-level cache, with plain stores.
template <Placing kPlacing>
void CellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                std::size_t count) {
  Word* const rows[3] = {placed, upper, lower};
  const ThreeKindInterleaver<0> interleave;
  const auto store = [&](std::size_t c, const CellKinds3x& kinds) {
    for (int row = 0; row < 3; ++row)
      for (int v = 0; v < 3; ++v)
        _mm512_storeu_si512(
            rows[row] + 3 * c + 16 * v,
            interleave.Vector(v, kinds.of[row][0], kinds.of[row][1], kinds.of[row][2]));
  };
  const std::size_t c = ForEachBlock3x<kPlacing>(s, t, count, store);
  FewCellRows3x<kPlacing>(placed, upper, lower, s, t, c, count - c, interleave);
}

// The row of placed pixels alone: the placed row of the row-pair kernel on the row paired with
// itself (for the few rows that have no pair), its two blend rows left in scratch space.
template <Placing kPlacing>
void PlainCells3x(Word* out, const Word* s, std::size_t count) {
  constexpr std::size_t kCells = 256;
  Word upper[3 * kCells], lower[3 * kCells];
  for (std::size_t c = 0; c < count; c += kCells)
    CellRows3x<kPlacing>(out + 3 * c, upper, lower, s + c, s + c, std::min(kCells, count - c));
}

}  // namespace
