/*
 * Packs and unpacks pixel words and computes the blends that enlargement is built from. Two-fold
 * blends are integer channel means. Three-fold blends are weighted sums in extended floating
 * point, rounded once per channel. Cell2x and Cell3x unpack the four source pixels of a cell once
 * and derive every block word from those channels. Expand2x and Expand3x hand whole bitmaps to the
 * fast passes as planes.
 */
#include "engine/expansion_unit.h"

#include <cmath>

#include "engine/fast_passes.h"
#include "engine/plane_access.h"
#include "engine/three_fold_weights.h"

void UnpackRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, PixelWord pixel) {
  // The casts to std::uint8_t keep only the low byte after each shift, so the top byte and the
  // other channels drop out.
  red = static_cast<std::uint8_t>(pixel >> 16);
  green = static_cast<std::uint8_t>(pixel >> 8);
  blue = static_cast<std::uint8_t>(pixel);
}

void PackRGB(PixelWord& pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Only three bytes are or-ed in, so a computed word's top byte is 0: red 0x12, green 0x34 and
  // blue 0x56 give 0x00123456.
  pixel = static_cast<PixelWord>(red) << 16 | static_cast<PixelWord>(green) << 8 | blue;
}

namespace {

struct Channels {
  unsigned red, green, blue;
};

Channels Unpacked(PixelWord pixel) {
  std::uint8_t red, green, blue;
  UnpackRGB(red, green, blue, pixel);
  return {red, green, blue};
}

PixelWord Packed(unsigned red, unsigned green, unsigned blue) {
  PixelWord pixel;
  PackRGB(pixel, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
          static_cast<std::uint8_t>(blue));
  return pixel;
}

PixelWord HalfMixOf(const Channels& p, const Channels& q) {
  // Channels are unsigned, so a sum of at most 510 cannot overflow, and the shift floors it: 3 and
  // 4 give 3.
  return Packed((p.red + q.red) >> 1, (p.green + q.green) >> 1, (p.blue + q.blue) >> 1);
}

// Mean of four rounded up: 3 is added before quartering.
PixelWord QuarterMixOf(const Channels& p, const Channels& q, const Channels& s, const Channels& t) {
  // The sum is at most 1020 + 3, well within unsigned. For example, 1, 1, 1 and 2 give (5 + 3) >>
  // 2 = 2, where the exact mean is 1.25.
  return Packed((p.red + q.red + s.red + t.red + 3) >> 2,
                (p.green + q.green + s.green + t.green + 3) >> 2,
                (p.blue + q.blue + s.blue + t.blue + 3) >> 2);
}

// Each product and each sum is rounded to the 64-bit significand (long double arithmetic on
// the x87 unit in extended precision); the final sum goes to the nearest integer, ties to
// even, under the rounding mode that the program sets at start-up.
unsigned ToChannel(ExtendedFloat sum) {
  // The cast to unsigned feeds Packed, which keeps only the low byte of each channel.
  return static_cast<unsigned>(std::lrint(sum));
}

unsigned TwoWeight(unsigned nearer, unsigned farther) {
  const ExtendedFloat sum = kWeightNear2 * static_cast<ExtendedFloat>(nearer) +
                            kWeightFar2 * static_cast<ExtendedFloat>(farther);
  return ToChannel(sum);
}

// Terms in the order given: nearest, the adjacent one in the upper source row, the other
// adjacent one, the farthest.
unsigned FourWeight(unsigned nearest, unsigned upper_adjacent, unsigned lower_adjacent,
                    unsigned farthest) {
  // Adding one term at a time in this fixed order pins where each rounding happens; another order
  // can give a different rounded sum.
  ExtendedFloat sum = kWeightNearest4 * static_cast<ExtendedFloat>(nearest);
  sum = sum + kWeightAdjacent4 * static_cast<ExtendedFloat>(upper_adjacent);
  sum = sum + kWeightAdjacent4 * static_cast<ExtendedFloat>(lower_adjacent);
  sum = sum + kWeightFarthest4 * static_cast<ExtendedFloat>(farthest);
  return ToChannel(sum);
}

PixelWord TwoWeightOf(const Channels& nearer, const Channels& farther) {
  return Packed(TwoWeight(nearer.red, farther.red), TwoWeight(nearer.green, farther.green),
                TwoWeight(nearer.blue, farther.blue));
}

PixelWord FourWeightOf(const Channels& nearest, const Channels& upper_adjacent,
                       const Channels& lower_adjacent, const Channels& farthest) {
  return Packed(
      FourWeight(nearest.red, upper_adjacent.red, lower_adjacent.red, farthest.red),
      FourWeight(nearest.green, upper_adjacent.green, lower_adjacent.green, farthest.green),
      FourWeight(nearest.blue, upper_adjacent.blue, lower_adjacent.blue, farthest.blue));
}

}  // namespace

void HalfMix(PixelWord& result, PixelWord p, PixelWord q) {
  result = HalfMixOf(Unpacked(p), Unpacked(q));
}

void Cell2x(PixelWord block[3], PixelWord current, PixelWord right, PixelWord below,
            PixelWord below_right) {
  const Channels c = Unpacked(current), r = Unpacked(right), b = Unpacked(below),
                 br = Unpacked(below_right);
  block[0] = HalfMixOf(c, r);
  block[1] = HalfMixOf(c, b);
  // Unlike the two half mixes above it, this word rounds up.
  block[2] = QuarterMixOf(c, r, b, br);
}

void ThirdMix(PixelWord pair[2], PixelWord a, PixelWord b) {
  const Channels ca = Unpacked(a), cb = Unpacked(b);
  pair[0] = TwoWeightOf(ca, cb);
  // Swapping the arguments gives the second blend, weighted towards b rather than a.
  pair[1] = TwoWeightOf(cb, ca);
}

void Cell3x(PixelWord block[8], PixelWord current, PixelWord right, PixelWord below,
            PixelWord below_right) {
  const Channels c = Unpacked(current), r = Unpacked(right), b = Unpacked(below),
                 br = Unpacked(below_right);
  // Each word's first argument is the source pixel nearest it. Words 0 and 1 follow the source
  // word in its own row, words 2 to 4 form the first blend row and words 5 to 7 the second.
  block[0] = TwoWeightOf(c, r);
  block[1] = TwoWeightOf(r, c);
  block[2] = TwoWeightOf(c, b);
  // The arguments are nearest, the adjacent pixel in the upper source row, the other adjacent
  // pixel, then the farthest, matching FourWeight's term order.
  block[3] = FourWeightOf(c, r, b, br);
  block[4] = FourWeightOf(r, c, br, b);
  block[5] = TwoWeightOf(b, c);
  block[6] = FourWeightOf(b, c, br, r);
  block[7] = FourWeightOf(br, r, b, c);
}

void Expand2x(TBitmap& destination, const TBitmap& source) {
  // AccessPlanes receives the factor along with both bitmaps.
  FastExpand2xPasses(AccessPlanes(destination, source, 2));
}

void Expand3x(TBitmap& destination, const TBitmap& source) {
  FastExpand3xPasses(AccessPlanes(destination, source, 3));
}
