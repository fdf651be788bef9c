#pragma once
// The two-fold blends of whole vectors of pixel words, written once for every instruction set.
// `Ops` names a set's vector type and the few operations they need: the byte average (which
// rounds up), byte subtraction, and, xor, and broadcast bytes and words.
//
// Internal linkage on purpose: this header is compiled into kernels built for different
// instruction sets, and no copy may stand in for another.

#include <cstdint>

namespace {

template <class Ops>
struct ByteMixes {
  using Vector = typename Ops::Vector;

  // Channel means rounded down: the byte average rounds up, so take back the odd bit.
  static Vector HalfMix(Vector p, Vector q) {
    const Vector up = Ops::Average(p, q);
    return Ops::And(Ops::SubtractBytes(up, Ops::And(Ops::Xor(p, q), Ops::Bytes(1))),
                    Ops::Words(0x00FFFFFF));
  }

  // Means of four rounded up, from averages of averages: those overshoot by one exactly when
  // both pair sums and the sum of the two averages are odd.
  static Vector QuarterMix(Vector p, Vector q, Vector s, Vector t) {
    const Vector pq = Ops::Average(p, q);
    const Vector st = Ops::Average(s, t);
    const Vector over = Ops::And(Ops::And(Ops::Xor(p, q), Ops::Xor(s, t)), Ops::Xor(pq, st));
    return Ops::And(Ops::SubtractBytes(Ops::Average(pq, st), Ops::And(over, Ops::Bytes(1))),
                    Ops::Words(0x00FFFFFF));
  }
};

}  // namespace
