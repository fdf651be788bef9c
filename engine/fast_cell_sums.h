#pragma once
// The eight three-fold blends of one colour channel of a vector of cells, written once for
// every instruction set. `Ops` names a set's float vector and its product, sum and broadcast.
//
// A channel comes in as its bits stand in the word: its value times 2^Shift, exactly. Each
// weight is divided by the same power of two, which changes no rounding, so every product is
// the product of the channel's value and the weight rounded as the word-by-word forms round
// it. Each product is computed once and shared by the sums that use it; every sum keeps its
// formula's order of addition, so the proof of the word-by-word blends covers these.
//
// Internal linkage on purpose: this header is compiled into kernels built for different
// instruction sets, and no copy may stand in for another.

#include "engine/fast_channel_blends.h"

namespace {

// In the order of the destination words: placed-row words 1 and 2 of a cell, upper-row
// words 0 to 2, lower-row words 0 to 2.
template <class Ops>
struct CellSums {
  typename Ops::Float of[8];
};

template <class Ops, int Shift>
[[gnu::always_inline]] inline typename Ops::Float WeightFor(float weight) {
  return Ops::Broadcast(weight / static_cast<float>(1 << Shift));
}

// Inlined wherever it is used: as a call its vectors would go through memory.
template <class Ops, int Shift>
[[gnu::always_inline]] inline CellSums<Ops> CellSumsOf(typename Ops::Float current,
                                                       typename Ops::Float right,
                                                       typename Ops::Float below,
                                                       typename Ops::Float below_right) {
  using Float = typename Ops::Float;
  const Float near2 = WeightFor<Ops, Shift>(kFastNear2), far2 = WeightFor<Ops, Shift>(kFastFar2);
  const Float nearest4 = WeightFor<Ops, Shift>(kFastNearest4),
              adjacent4 = WeightFor<Ops, Shift>(kFastAdjacent4),
              farthest4 = WeightFor<Ops, Shift>(kFastFarthest4);
  const auto mul = [](Float a, Float b) { return Ops::Mul(a, b); };
  const auto add = [](Float a, Float b) { return Ops::Add(a, b); };
  const Float current_near = mul(current, near2), current_far = mul(current, far2),
              current_adjacent = mul(current, adjacent4);
  const Float right_adjacent = mul(right, adjacent4), below_adjacent = mul(below, adjacent4),
              below_right_adjacent = mul(below_right, adjacent4);
  return {{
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
  }};
}

}  // namespace
