// Exhaustive proof that the fast three-fold blends equal the extended-precision ones: the
// kernels' own FastTwoWeight and FastFourWeight on every one of the 65,536 two-weight inputs
// and every one of the 2^32 four-weight inputs (0.36·a + 0.23·b + 0.23·c + 0.18·d; the four
// four-weight words of a cell are this formula with their pixels in other places, so it
// covers them all). Runs among the tests, labelled slow; exits non-zero on any difference.
//
// The extended-precision side is computed here as the engine's straightforward routines do
// (long double on the x87 unit, each product and each sum rounded to 64 bits, the sum rounded
// to the nearest integer with ties to even); before the long run it is checked against the
// engine's own ThirdMix and Cell3x on millions of inputs, ties among them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "engine/expansion_unit.h"
#include "engine/fast_channel_blends.h"
#include "engine/fpu_mode.h"
#include "engine/three_fold_weights.h"

namespace {

int ExtendedRound(ExtendedFloat sum) {
  return static_cast<int>(std::lrint(sum));
}

int ExtendedTwoWeight(unsigned nearer, unsigned farther) {
  return ExtendedRound(kWeightNear2 * static_cast<ExtendedFloat>(nearer) +
                       kWeightFar2 * static_cast<ExtendedFloat>(farther));
}

// The sum of the first three terms, rounded as the full blend rounds it.
ExtendedFloat ExtendedFirstThree(unsigned a, unsigned b, unsigned c) {
  ExtendedFloat sum = kWeightNearest4 * static_cast<ExtendedFloat>(a);
  sum = sum + kWeightAdjacent4 * static_cast<ExtendedFloat>(b);
  return sum + kWeightAdjacent4 * static_cast<ExtendedFloat>(c);
}

bool IsDecimalTie(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (36 * a + 23 * b + 23 * c + 18 * d) % 100 == 50;
}

std::uint32_t Grey(unsigned value) {
  return value << 16 | value << 8 | value;
}

// This file's extended-precision formulas against the engine's routines.
bool ModelMatchesEngine() {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) {
      PixelWord pair[2];
      ThirdMix(pair, Grey(a), Grey(b));
      if (static_cast<int>(pair[0] & 0xFF) != ExtendedTwoWeight(a, b))
        return false;
    }
  std::mt19937 generator(9);
  long checked = 0;
  while (checked < 4'000'000) {
    unsigned v[4];
    for (unsigned& value : v)
      value = generator() & 0xFF;
    if (checked % 2 == 1 && !IsDecimalTie(v[0], v[1], v[2], v[3]))
      continue;  // every other check is a decimal tie
    PixelWord block[8];
    Cell3x(block, Grey(v[0]), Grey(v[1]), Grey(v[2]), Grey(v[3]));
    const ExtendedFloat first_three = ExtendedFirstThree(v[0], v[1], v[2]);
    const int model =
        ExtendedRound(first_three + kWeightFarthest4 * static_cast<ExtendedFloat>(v[3]));
    if (static_cast<int>(block[3] & 0xFF) != model)
      return false;
    ++checked;
  }
  return true;
}

struct FourWeightTally {
  std::uint64_t inputs = 0, ties = 0, mismatches = 0;
};

// All inputs whose first value a satisfies a % threads == part.
FourWeightTally CheckFourWeight(unsigned part, unsigned threads) {
  SetFloatingPointMode();  // the x87 and SSE modes are per thread
  FourWeightTally tally;
  for (unsigned a = part; a < 256; a += threads)
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned c = 0; c < 256; ++c) {
        const ExtendedFloat extended_three = ExtendedFirstThree(a, b, c);
        for (unsigned d = 0; d < 256; ++d) {
          const int extended =
              ExtendedRound(extended_three + kWeightFarthest4 * static_cast<ExtendedFloat>(d));
          const int fast = FastFourWeight(a, b, c, d);
          if (extended != fast) {
            if (++tally.mismatches <= 10)
              std::printf("  four-weight mismatch: %u %u %u %u: extended %d, fast %d\n", a, b, c, d,
                          extended, fast);
          }
        }
        tally.inputs += 256;
        for (unsigned d = 0; d < 256; ++d)
          tally.ties += IsDecimalTie(a, b, c, d);
      }
  return tally;
}

}  // namespace

int main() {
  SetFloatingPointMode();
  if (!ModelMatchesEngine()) {
    std::printf("the extended-precision model here differs from the engine's routines\n");
    return 2;
  }
  std::printf(
      "extended-precision model agrees with ThirdMix (65536 inputs) and Cell3x (4000000"
      " inputs, half of them decimal ties)\n");

  unsigned two_weight_mismatches = 0, two_weight_ties = 0;
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) {
      two_weight_ties += (66 * a + 33 * b) % 100 == 50;
      two_weight_mismatches += ExtendedTwoWeight(a, b) != FastTwoWeight(a, b);
    }
  std::printf("two-weight blend: 65536 inputs, %u decimal ties, %u mismatches\n", two_weight_ties,
              two_weight_mismatches);

  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<FourWeightTally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned part = 0; part < threads; ++part)
    workers.emplace_back([&, part] { tallies[part] = CheckFourWeight(part, threads); });
  for (std::thread& worker : workers)
    worker.join();
  FourWeightTally total;
  for (const FourWeightTally& tally : tallies) {
    total.inputs += tally.inputs;
    total.ties += tally.ties;
    total.mismatches += tally.mismatches;
  }
  std::printf("four-weight blend: %llu inputs, %llu decimal ties, %llu mismatches\n",
              static_cast<unsigned long long>(total.inputs),
              static_cast<unsigned long long>(total.ties),
              static_cast<unsigned long long>(total.mismatches));
  return two_weight_mismatches == 0 && total.mismatches == 0 ? 0 : 1;
}
