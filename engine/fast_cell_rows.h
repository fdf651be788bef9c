#pragma once
// Row kernels written once for the instruction sets whose kernels write into a buffer in the
// first-level cache with plain stores (the passes stream it on). `Ops` names a set's integer
// and float vectors of Ops::kCells pixel words, their loads and stores, the operations of
// ByteMixes and CellSumsOf, and two stores that interleave vectors into the row's order:
// StorePairs (two words a cell) and StoreInOrder (three).
//
// Both (two-fold) or all three (three-fold) destination rows of a source row pair come from
// one pass, so each source word is loaded once for all of them. Three-fold has one colour
// channel of kCells pixels per vector. A row's last cells that no whole step covers are done by
// one more step that ends on the last cell, writing some words a second time with the same
// values; a row shorter than one step is one step on a padded copy. Every word comes from the
// same vector arithmetic, at every width.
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

  // Runs step(c) over the cells 0 to count - 1 (at least kCells), kCells at a time, the last
  // step ending on the last cell.
  template <class Step>
  [[gnu::always_inline]] static void ForEachStep(std::size_t count, Step step) {
    for (std::size_t c = 0; c + kCells <= count; c += kCells)
      step(c);
    if (count % kCells != 0)
      step(count - kCells);
  }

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

  // Even row: out[2c] = s[c], out[2c + 1] = HalfMix(s[c], s[c + 1]).
  static void PlainCells2x(Word* out, const Word* s, std::size_t count) {
    if (count < kCells) {
      if (count == 0)
        return;
      Word scratch[2 * kCells];
      PlainCells2x(scratch, PaddedRow(s, count).words, kCells);
      std::copy_n(scratch, 2 * count, out);
      return;
    }
    ForEachStep(count, [&](std::size_t c) {
      const Vector current = Ops::Load(s + c);
      Ops::StorePairs(out + 2 * c, current, Mixes::HalfMix(current, Ops::Load(s + c + 1)));
    });
  }

  // Both two-fold rows of source rows s and t.
  static void CellRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t count) {
    if (count < kCells) {
      if (count == 0)
        return;
      Word scratch[2][2 * kCells];
      CellRows2x(scratch[0], scratch[1], PaddedRow(s, count).words, PaddedRow(t, count).words,
                 kCells);
      std::copy_n(scratch[0], 2 * count, even);
      std::copy_n(scratch[1], 2 * count, odd);
      return;
    }
    ForEachStep(count, [&](std::size_t c) {
      const Vector current = Ops::Load(s + c), right = Ops::Load(s + c + 1),
                   below = Ops::Load(t + c);
      Ops::StorePairs(even + 2 * c, current, Mixes::HalfMix(current, right));
      Ops::StorePairs(odd + 2 * c, Mixes::HalfMix(current, below),
                      Mixes::QuarterMix(current, right, below, Ops::Load(t + c + 1)));
    });
  }

  template <int Shift>
  [[gnu::always_inline]] static Float ChannelOf(Vector words) {
    return Ops::ToFloat(Ops::And(words, Ops::Words(0xFF << Shift)));
  }

  // Adds one channel's blends, rounded to the nearest integer with ties to even, into byte
  // Shift / 8 of the eight words of each cell (that byte is still 0 there).
  template <int Shift>
  [[gnu::always_inline]] static void AddChannel(Vector (&words)[8], Vector current, Vector right,
                                                Vector below, Vector below_right) {
    const CellSums<Ops> sums =
        CellSumsOf<Ops, Shift>(ChannelOf<Shift>(current), ChannelOf<Shift>(right),
                               ChannelOf<Shift>(below), ChannelOf<Shift>(below_right));
    for (int i = 0; i < 8; ++i) {
      const Vector rounded = Ops::Round(sums.of[i]);
      words[i] =
          Shift == 0 ? rounded : Ops::Or(words[i], Ops::template ShiftWordsLeft<Shift>(rounded));
    }
  }

  // All three three-fold rows of source rows s and t: placed, upper and lower.
  static void CellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                         std::size_t count) {
    if (count < kCells) {
      if (count == 0)
        return;
      Word scratch[3][3 * kCells];
      CellRows3x(scratch[0], scratch[1], scratch[2], PaddedRow(s, count).words,
                 PaddedRow(t, count).words, kCells);
      std::copy_n(scratch[0], 3 * count, placed);
      std::copy_n(scratch[1], 3 * count, upper);
      std::copy_n(scratch[2], 3 * count, lower);
      return;
    }
    ForEachStep(count, [&](std::size_t c) {
      const Vector current = Ops::Load(s + c), right = Ops::Load(s + c + 1),
                   below = Ops::Load(t + c), below_right = Ops::Load(t + c + 1);
      Vector words[8];
      AddChannel<0>(words, current, right, below, below_right);
      AddChannel<8>(words, current, right, below, below_right);
      AddChannel<16>(words, current, right, below, below_right);
      Ops::StoreInOrder(placed + 3 * c, current, words[0], words[1]);
      Ops::StoreInOrder(upper + 3 * c, words[2], words[3], words[4]);
      Ops::StoreInOrder(lower + 3 * c, words[5], words[6], words[7]);
    });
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
