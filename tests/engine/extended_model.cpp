/*
 * Models the three-fold blends in exact integer arithmetic, counting in units of 2^-66. Each
 * weight-times-value product, and each running sum taken in the declared order, is rounded to 64
 * significant bits. The final sum is rounded to an integer.
 */
#include "extended_model.h"

namespace {

using Wide = unsigned __int128;  // a value in units of 2^-66

constexpr int kUnitExponent = -66;

int BitWidth(Wide x) {
  int bits = 0;
  while (x != 0) {
    x >>= 1;
    ++bits;
  }
  return bits;
}

// Keeps the 64 leading bits of x, rounding to nearest with ties to even.
Wide RoundToSignificand(Wide x) {
  // With a 66-bit x the excess is 2, so two bits are dropped. A remainder of exactly 2 rounds up
  // only when the kept part is odd; a carry keeps the shifted-back value correct.
  const int excess = BitWidth(x) - 64;
  if (excess <= 0)
    return x;
  const Wide kept = x >> excess;
  const Wide rest = x & ((Wide{1} << excess) - 1);
  const Wide half = Wide{1} << (excess - 1);
  const bool up = rest > half || (rest == half && (kept & 1) != 0);
  return (kept + (up ? 1 : 0)) << excess;
}

unsigned RoundToInteger(Wide x) {
  const int fraction_bits = -kUnitExponent;
  const Wide whole = x >> fraction_bits;
  const Wide rest = x & ((Wide{1} << fraction_bits) - 1);
  const Wide half = Wide{1} << (fraction_bits - 1);
  const bool up = rest > half || (rest == half && (whole & 1) != 0);
  return static_cast<unsigned>(whole + (up ? 1 : 0));
}

Wide Product(ModelWeight weight, unsigned value) {
  // The shift is exponent + 66, which is 2 for 0.66 and 0 for 0.23 and 0.18.
  const Wide exact = (Wide{weight.significand} << (weight.exponent - kUnitExponent)) * value;
  return RoundToSignificand(exact);
}

Wide Sum(Wide a, Wide b) {
  return RoundToSignificand(a + b);
}

}  // namespace

unsigned ModelTwoWeight(unsigned nearer, unsigned farther) {
  return RoundToInteger(Sum(Product(kModel066, nearer), Product(kModel033, farther)));
}

unsigned ModelFourWeight(unsigned a, unsigned b, unsigned c, unsigned d) {
  Wide sum = Product(kModel036, a);
  sum = Sum(sum, Product(kModel023, b));
  sum = Sum(sum, Product(kModel023, c));
  sum = Sum(sum, Product(kModel018, d));
  return RoundToInteger(sum);
}
