#pragma once
// Row kernels written once for every instruction set. `Ops` names a set's integer and float
// vectors of Ops::kCells pixel words, their loads and stores, the operations of ByteMixes and
// CellSumsOf, and two stores that interleave vectors into the row's order: StorePairs (two
// words a cell) and StoreInOrder (three). A set may add steps of its own, each found by name:
// - PrefetchNextRow(s, t, c): in two-fold row pairs, asks for the source row that the next
//   row pair reads first.
// - PlaceChannel<Shift>(words, rounded): puts a rounded channel into byte Shift / 8 of each
//   word (else a shift and an or).
// - RightLanes(block, next): each lane's right-hand neighbour, from a vector and the next one;
//   three-fold rows then convert each pixel's channels once rather than twice.
// - LoadFirst(p, n), StoreFirstPairs(out, n, even, odd), StoreFirstInOrder(out, n, a, b, c):
//   masked loads and stores of a step's first n cells, for the cells that no whole step covers.
//
// Where a row pair's words go is the kernels' `Rows` policy: BufferedRows, plain stores into a
// buffer in the first-level cache that the passes stream on, or a set's own (streamed straight
// into the destination). A policy is given each whole step's vectors of each row in order of
// their cells, as Pairs(row, c, even, odd) (two-fold) or InOrder(row, c, kind0, kind1, kind2)
// (three-fold), and Finish(cells) after the last; kRewritable says that it may be given a
// step's words a second time (else a step that ends on the last cell goes through scratch
// rows).
//
// Both (two-fold) or all three (three-fold) destination rows of a source row pair come from
// one pass, so each source word is loaded once for all of them. Three-fold has one colour
// channel of kCells pixels per vector. The cells after the last whole step are one masked
// step where the set has masked loads and stores; otherwise one more step that ends on the
// last cell, writing some words a second time with the same values, and a row shorter than one
// step is one step on a padded copy. Every word comes from the same vector arithmetic, at every
// width.
//
// Internal linkage on purpose: this header is compiled into kernels built for different
// instruction sets, and no copy may stand in for another.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/fast_byte_mixes.h"
#include "engine/fast_cell_sums.h"

namespace {

template <class Ops>
struct CellRowKernels {
  using Word = std::uint32_t;
  using Vector = typename Ops::Vector;
  using Float = typename Ops::Float;
  using Mixes = ByteMixes<Ops>;
  static constexpr std::size_t kCells = Ops::kCells;
  static constexpr bool kMaskedTails = requires(const Word* p, Word* out, Vector v) {
    Ops::LoadFirst(p, kCells);
    Ops::StoreFirstPairs(out, kCells, v, v);
    Ops::StoreFirstInOrder(out, kCells, v, v, v);
  };
  static constexpr bool kConvertsOnce = requires(Float f) { Ops::RightLanes(f, f); };

  // Plain stores into rows of a buffer, at any cell.
  class BufferedRows {
   public:
    static constexpr bool kRewritable = true;
    // One to three rows.
    template <std::size_t kRows>
    explicit BufferedRows(Word* const (&rows)[kRows]) {
      std::copy_n(rows, kRows, rows_);
    }
    void Pairs(int row, std::size_t c, Vector even, Vector odd) {
      Ops::StorePairs(rows_[row] + 2 * c, even, odd);
    }
    void InOrder(int row, std::size_t c, Vector kind0, Vector kind1, Vector kind2) {
      Ops::StoreInOrder(rows_[row] + 3 * c, kind0, kind1, kind2);
    }
    void Finish(std::size_t) {}

   private:
    Word* rows_[3] = {};
  };

  [[gnu::always_inline]] static void PrefetchNextRow(const Word* s, const Word* t, std::size_t c) {
    if constexpr (requires { Ops::PrefetchNextRow(s, t, c); })
      Ops::PrefetchNextRow(s, t, c);
  }

  // The loads of a step at cell c: whole, or its first n cells alone (n < kCells).
  struct WholeStep {
    static Vector Load(const Word* p) { return Ops::Load(p); }
  };
  struct FirstCells {
    std::size_t n;
    Vector Load(const Word* p) const { return Ops::LoadFirst(p, n); }
  };

  // Source words 0 to count of a row shorter than one step, padded to a whole step's words
  // with the last of them: the kernels run on these in scratch rows, of whose words those of
  // the row's own cells are copied out. The padding cells' words go nowhere.
  struct PaddedRow {
    Word words[kCells + 1];
    PaddedRow(const Word* s, std::size_t count) {
      for (std::size_t i = 0; i <= kCells; ++i)
        words[i] = s[std::min(i, count)];
    }
  };

  // ---- Two-fold

  // Even row: out[2c] = s[c], out[2c + 1] = HalfMix(s[c], s[c + 1]).
  static void PlainCells2x(Word* out, const Word* s, std::size_t count) {
    if constexpr (!kMaskedTails)
      if (count < kCells) {
        if (count == 0)
          return;
        Word scratch[2 * kCells];
        PlainCells2x(scratch, PaddedRow(s, count).words, kCells);
        std::copy_n(scratch, 2 * count, out);
        return;
      }
    Word* const rows[1] = {out};
    BufferedRows buffered(rows);
    const std::size_t c = count - count % kCells;  // the cells of whole steps
    for (std::size_t step = 0; step < c; step += kCells) {
      const Vector current = Ops::Load(s + step);
      buffered.Pairs(0, step, current, Mixes::HalfMix(current, Ops::Load(s + step + 1)));
    }
    if (c == count)
      return;
    if constexpr (kMaskedTails) {
      const FirstCells loads{count - c};
      const Vector current = loads.Load(s + c);
      Ops::StoreFirstPairs(out + 2 * c, count - c, current,
                           Mixes::HalfMix(current, loads.Load(s + c + 1)));
    } else {
      const std::size_t last = count - kCells;
      const Vector current = Ops::Load(s + last);
      buffered.Pairs(0, last, current, Mixes::HalfMix(current, Ops::Load(s + last + 1)));
    }
  }

  struct CellWords2x {
    Vector even[2], odd[2];  // [word of the cell]
  };
  template <class Loads>
  [[gnu::always_inline]] static CellWords2x CellWords2xAt(const Loads& loads, const Word* s,
                                                          const Word* t, std::size_t c) {
    const Vector current = loads.Load(s + c), right = loads.Load(s + c + 1),
                 below = loads.Load(t + c);
    return {{current, Mixes::HalfMix(current, right)},
            {Mixes::HalfMix(current, below),
             Mixes::QuarterMix(current, right, below, loads.Load(t + c + 1))}};
  }

  // Both two-fold rows of source rows s and t, into `Rows`.
  template <class Rows>
  static void CellRows2xTo(Word* even, Word* odd, const Word* s, const Word* t, std::size_t count) {
    if constexpr (!kMaskedTails)
      if (count < kCells) {
        if (count == 0)
          return;
        Word scratch[2][2 * kCells];
        CellRows2xTo<BufferedRows>(scratch[0], scratch[1], PaddedRow(s, count).words,
                                   PaddedRow(t, count).words, kCells);
        std::copy_n(scratch[0], 2 * count, even);
        std::copy_n(scratch[1], 2 * count, odd);
        return;
      }
    Word* const out[2] = {even, odd};
    Rows rows(out);
    const std::size_t c = count - count % kCells;  // the cells of whole steps
    for (std::size_t step = 0; step < c; step += kCells) {
      PrefetchNextRow(s, t, step);
      const CellWords2x words = CellWords2xAt(WholeStep(), s, t, step);
      rows.Pairs(0, step, words.even[0], words.even[1]);
      rows.Pairs(1, step, words.odd[0], words.odd[1]);
    }
    rows.Finish(c);
    if (c == count)
      return;
    if constexpr (kMaskedTails) {
      const std::size_t n = count - c;
      const CellWords2x words = CellWords2xAt(FirstCells{n}, s, t, c);
      Ops::StoreFirstPairs(even + 2 * c, n, words.even[0], words.even[1]);
      Ops::StoreFirstPairs(odd + 2 * c, n, words.odd[0], words.odd[1]);
    } else {
      const std::size_t last = count - kCells;
      const CellWords2x words = CellWords2xAt(WholeStep(), s, t, last);
      if constexpr (Rows::kRewritable) {
        Rows end(out);
        end.Pairs(0, last, words.even[0], words.even[1]);
        end.Pairs(1, last, words.odd[0], words.odd[1]);
      } else {  // into scratch rows, whose words of the cells not yet written are copied out
        Word scratch[2][2 * kCells];
        Ops::StorePairs(scratch[0], words.even[0], words.even[1]);
        Ops::StorePairs(scratch[1], words.odd[0], words.odd[1]);
        const std::size_t done = c - last;  // the scratch cells already written
        std::copy_n(scratch[0] + 2 * done, 2 * (kCells - done), even + 2 * c);
        std::copy_n(scratch[1] + 2 * done, 2 * (kCells - done), odd + 2 * c);
      }
    }
  }

  static void CellRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t count) {
    CellRows2xTo<BufferedRows>(even, odd, s, t, count);
  }

  // ---- Three-fold

  // The three kinds of words of each of the three rows, in the row's order: placed row
  // (the source word, cell-block words 0 and 1), upper row (2, 3, 4), lower row (5, 6, 7).
  struct CellKinds3x {
    Vector of[3][3];  // [row][kind]
  };

  template <int Shift>
  [[gnu::always_inline]] static Float ChannelOf(Vector words) {
    return Ops::ToFloat(Ops::And(words, Ops::Words(0xFF << Shift)));
  }

  template <int Shift>
  [[gnu::always_inline]] static Vector PlaceChannel(Vector words, Vector rounded) {
    if constexpr (requires { Ops::template PlaceChannel<Shift>(words, rounded); })
      return Ops::template PlaceChannel<Shift>(words, rounded);
    else
      return Ops::Or(words, Ops::template ShiftWordsLeft<Shift>(rounded));
  }

  // Adds one channel's blends, rounded to the nearest integer with ties to even, into byte
  // Shift / 8 of the eight words of each cell (that byte is still 0 there). One channel at a
  // time, so that few vectors are live at once.
  template <int Shift>
  [[gnu::always_inline]] static void AddChannel(Vector (&words)[8], Float current, Float right,
                                                Float below, Float below_right) {
    const CellSums<Ops> sums = CellSumsOf<Ops, Shift>(current, right, below, below_right);
    for (int i = 0; i < 8; ++i) {
      const Vector rounded = Ops::Round(sums.of[i]);
      words[i] = Shift == 0 ? rounded : PlaceChannel<Shift>(words[i], rounded);
    }
  }

  [[gnu::always_inline]] static CellKinds3x KindsOf(Vector current, const Vector (&words)[8]) {
    return {{{current, words[0], words[1]},
             {words[2], words[3], words[4]},
             {words[5], words[6], words[7]}}};
  }

  template <class Loads>
  [[gnu::always_inline]] static CellKinds3x CellKinds3xAt(const Loads& loads, const Word* s,
                                                          const Word* t, std::size_t c) {
    const Vector current = loads.Load(s + c), right = loads.Load(s + c + 1),
                 below = loads.Load(t + c), below_right = loads.Load(t + c + 1);
    Vector words[8];
    AddChannel<0>(words, ChannelOf<0>(current), ChannelOf<0>(right), ChannelOf<0>(below),
                  ChannelOf<0>(below_right));
    AddChannel<8>(words, ChannelOf<8>(current), ChannelOf<8>(right), ChannelOf<8>(below),
                  ChannelOf<8>(below_right));
    AddChannel<16>(words, ChannelOf<16>(current), ChannelOf<16>(right), ChannelOf<16>(below),
                   ChannelOf<16>(below_right));
    return KindsOf(current, words);
  }

  // One step's pixels of the two source rows, converted channel by channel.
  struct SourceBlock {
    Float upper[3], lower[3];
  };
  [[gnu::always_inline]] static SourceBlock SourceBlockAt(const Word* s, const Word* t,
                                                          std::size_t c) {
    const Vector upper = Ops::Load(s + c), lower = Ops::Load(t + c);
    return {{ChannelOf<0>(upper), ChannelOf<8>(upper), ChannelOf<16>(upper)},
            {ChannelOf<0>(lower), ChannelOf<8>(lower), ChannelOf<16>(lower)}};
  }

  // The words of the cells of `block`, whose right-hand neighbours are taken from it and
  // `next` rather than converted again.
  [[gnu::always_inline]] static CellKinds3x CellKinds3xOf(Vector current, const SourceBlock& block,
                                                          const SourceBlock& next) {
    Vector words[8];
    AddChannel<0>(words, block.upper[0], Ops::RightLanes(block.upper[0], next.upper[0]),
                  block.lower[0], Ops::RightLanes(block.lower[0], next.lower[0]));
    AddChannel<8>(words, block.upper[1], Ops::RightLanes(block.upper[1], next.upper[1]),
                  block.lower[1], Ops::RightLanes(block.lower[1], next.lower[1]));
    AddChannel<16>(words, block.upper[2], Ops::RightLanes(block.upper[2], next.upper[2]),
                   block.lower[2], Ops::RightLanes(block.lower[2], next.lower[2]));
    return KindsOf(current, words);
  }

  template <class Rows>
  [[gnu::always_inline]] static void Put3x(Rows& rows, std::size_t c, const CellKinds3x& kinds) {
    for (int row = 0; row < 3; ++row)
      rows.InOrder(row, c, kinds.of[row][0], kinds.of[row][1], kinds.of[row][2]);
  }

  // All three three-fold rows of source rows s and t, into `Rows`: placed, upper and lower.
  template <class Rows>
  static void CellRows3xTo(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                           std::size_t count) {
    if constexpr (!kMaskedTails)
      if (count < kCells) {
        if (count == 0)
          return;
        Word scratch[3][3 * kCells];
        CellRows3xTo<BufferedRows>(scratch[0], scratch[1], scratch[2], PaddedRow(s, count).words,
                                   PaddedRow(t, count).words, kCells);
        std::copy_n(scratch[0], 3 * count, placed);
        std::copy_n(scratch[1], 3 * count, upper);
        std::copy_n(scratch[2], 3 * count, lower);
        return;
      }
    Word* const out[3] = {placed, upper, lower};
    Rows rows(out);
    const std::size_t c = count - count % kCells;  // the cells of whole steps
    std::size_t step = 0;
    if constexpr (kConvertsOnce)
      // While the next step lies in the row too, its converted channels give this one's
      // right-hand neighbours.
      if (count >= 2 * kCells - 1) {
        SourceBlock block = SourceBlockAt(s, t, 0);
        for (; step + 2 * kCells - 1 <= count; step += kCells) {
          const SourceBlock next = SourceBlockAt(s, t, step + kCells);
          Put3x(rows, step, CellKinds3xOf(Ops::Load(s + step), block, next));
          block = next;
        }
      }
    for (; step < c; step += kCells)
      Put3x(rows, step, CellKinds3xAt(WholeStep(), s, t, step));
    rows.Finish(c);
    if (c == count)
      return;
    if constexpr (kMaskedTails) {
      const std::size_t n = count - c;
      const CellKinds3x kinds = CellKinds3xAt(FirstCells{n}, s, t, c);
      for (int row = 0; row < 3; ++row)
        Ops::StoreFirstInOrder(out[row] + 3 * c, n, kinds.of[row][0], kinds.of[row][1],
                               kinds.of[row][2]);
    } else {
      const std::size_t last = count - kCells;
      const CellKinds3x kinds = CellKinds3xAt(WholeStep(), s, t, last);
      if constexpr (Rows::kRewritable) {
        Rows end(out);
        Put3x(end, last, kinds);
      } else {  // into scratch rows, whose words of the cells not yet written are copied out
        const std::size_t done = c - last;  // the scratch cells already written
        for (int row = 0; row < 3; ++row) {
          Word scratch[3 * kCells];
          Ops::StoreInOrder(scratch, kinds.of[row][0], kinds.of[row][1], kinds.of[row][2]);
          std::copy_n(scratch + 3 * done, 3 * (kCells - done), out[row] + 3 * c);
        }
      }
    }
  }

  static void CellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                         std::size_t count) {
    CellRows3xTo<BufferedRows>(placed, upper, lower, s, t, count);
  }

  // The row of placed pixels alone: the placed row of the row-pair kernel on the row paired
  // with itself (for the few rows that have no pair), its two blend rows left in scratch space.
  static void PlainCells3x(Word* out, const Word* s, std::size_t count) {
    constexpr std::size_t kScratchCells = 256;
    Word upper[3 * kScratchCells], lower[3 * kScratchCells];
    for (std::size_t c = 0; c < count; c += kScratchCells)
      CellRows3x(out + 3 * c, upper, lower, s + c, s + c, std::min(kScratchCells, count - c));
  }
};

}  // namespace
