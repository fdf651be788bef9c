// The three-fold blends against an integer model of extended-precision arithmetic.

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "engine/expansion_unit.h"
#include "engine/three_fold_weights.h"
#include "extended_model.h"

namespace {

// Repeats the value in each of the three low bytes and leaves the top byte zero: Grey(10) is
// 0x000A0A0A.
PixelWord Grey(unsigned value) {
  return value * 0x010101u;
}

// The blue channel of ThirdMix's first word, 0.66·a + 0.33·b.
unsigned TwoWeightBlend(unsigned a, unsigned b) {
  // Values under 256 set only the blue byte of each word, so that is the one byte worth reading
  // back.
  PixelWord pair[2];
  ThirdMix(pair, a, b);
  return pair[0] & 0xFFu;
}

// Block 3 of Cell3x is 0.36·current + 0.23·right + 0.23·below + 0.18·below-right.
unsigned FourWeightBlend(unsigned a, unsigned b, unsigned c, unsigned d) {
  PixelWord block[8];
  Cell3x(block, a, b, c, d);
  return block[3] & 0xFFu;
}

}  // namespace

// One decimal weight and the model's bits for it, whose value is significand · 2^exponent.
struct WeightCase {
  const char* name;
  unsigned hundredths;  // the decimal value · 100
  ModelWeight bits;
};

class ThreeFoldWeight : public ::testing::TestWithParam<WeightCase> {};

TEST_P(ThreeFoldWeight, TableValueIsTheExtendedValueNearestItsDecimal) {
  // |significand · 2^exponent − hundredths / 100| below half a unit of the last place, in
  // integers: |100 · significand − hundredths · 2^−exponent| < 50.
  const WeightCase& weight = GetParam();
  using Wide = __int128;
  // __int128 holds both sides. 100 · significand goes past 2^64. For 0.66 a normalised significand
  // in [2^63, 2^64) needs exponent −64, so the decimal side is 66 shifted left by 64.
  const Wide scaled = Wide{100} * static_cast<Wide>(weight.bits.significand);
  const Wide decimal = static_cast<Wide>(weight.hundredths) << -weight.bits.exponent;
  const Wide error = scaled > decimal ? scaled - decimal : decimal - scaled;
  // Half a unit of the last place, scaled by 100 · 2^−exponent, is 50.
  EXPECT_LT(error, Wide{50});
  EXPECT_GE(weight.bits.significand, std::uint64_t{1} << 63);  // normalised
}

INSTANTIATE_TEST_SUITE_P(Weights, ThreeFoldWeight,
                         ::testing::Values(WeightCase{"w066", 66, kModel066},
                                           WeightCase{"w033", 33, kModel033},
                                           WeightCase{"w036", 36, kModel036},
                                           WeightCase{"w023", 23, kModel023},
                                           WeightCase{"w018", 18, kModel018}),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine's constants are those values, bit for bit.
TEST(ThreeFoldWeight, EngineConstantsHoldTheTablesBitPatterns) {
  // The three arrays line up by index: kWeightNear2 with 0.66, kWeightFar2 with 0.33,
  // kWeightNearest4 with 0.36, kWeightAdjacent4 with 0.23 and kWeightFarthest4 with 0.18.
  const ExtendedFloat weights[] = {kWeightNear2, kWeightFar2, kWeightNearest4, kWeightAdjacent4,
                                   kWeightFarthest4};
  const std::uint64_t significands[] = {kModel066.significand, kModel033.significand,
                                        kModel036.significand, kModel023.significand,
                                        kModel018.significand};
  const int exponents[] = {kModel066.exponent, kModel033.exponent, kModel036.exponent,
                           kModel023.exponent, kModel018.exponent};
  for (int i = 0; i < 5; ++i) {
    // In memory: the 64-bit significand, then sign and biased exponent in 16 bits.
    std::uint64_t significand = 0;
    std::uint16_t sign_and_exponent = 0;
    std::memcpy(&significand, &weights[i], sizeof significand);
    std::memcpy(&sign_and_exponent, reinterpret_cast<const char*>(&weights[i]) + 8, 2);
    EXPECT_EQ(significand, significands[i]) << "weight " << i;
    // The stored exponent is the binary exponent plus a bias of 16383. The significand's top bit
    // counts 2^63 of its units, so significand · 2^e stores 16383 + 63 + e, which for e = −64 is
    // 16382. The sign bit must be clear for these positive weights.
    EXPECT_EQ(sign_and_exponent, 16383 + 63 + exponents[i]) << "weight " << i;
  }
}

struct TwoWeightTie {
  unsigned a, b, expected;
  int in_double_precision;  // what double arithmetic gives, or -1 where it agrees
};

class TwoWeightTies : public ::testing::TestWithParam<TwoWeightTie> {};

TEST_P(TwoWeightTies, RoundToEvenInExtendedPrecision) {
  const TwoWeightTie& tie = GetParam();
  EXPECT_EQ(TwoWeightBlend(tie.a, tie.b), tie.expected);
  EXPECT_EQ(ModelTwoWeight(tie.a, tie.b), tie.expected);
  if (tie.in_double_precision >= 0) {
    // The case tells extended from double precision apart.
    volatile double a = tie.a, b = tie.b;
    // volatile makes the products be computed at run time from the loaded values, and nearbyint
    // rounds the double sum to nearest.
    EXPECT_EQ(std::nearbyint(0.66 * a + 0.33 * b), tie.in_double_precision);
  }
}

// 0.33 · 50 = 16.5 gives 16, and 0.66 · 19 + 0.33 · 212 = 82.5 gives 82. 0.66 · 1 + 0.33 · 248 is
// also 82.5 in decimal, yet it gives 83 here and 82 in double. 0.99 · 255 = 252.45 gives 252.
INSTANTIATE_TEST_SUITE_P(Cases, TwoWeightTies,
                         ::testing::Values(TwoWeightTie{0, 50, 16, -1},
                                           TwoWeightTie{19, 212, 82, -1},
                                           TwoWeightTie{1, 248, 83, 82},
                                           TwoWeightTie{255, 255, 252, -1}));

struct FourWeightTie {
  unsigned a, b, c, d, expected;
  int adjacent_terms_swapped;  // 0.23·c added before 0.23·b, or -1 where it agrees
};

class FourWeightTies : public ::testing::TestWithParam<FourWeightTie> {};

TEST_P(FourWeightTies, AddLeftToRightInExtendedPrecision) {
  const FourWeightTie& tie = GetParam();
  EXPECT_EQ(FourWeightBlend(tie.a, tie.b, tie.c, tie.d), tie.expected);
  EXPECT_EQ(ModelFourWeight(tie.a, tie.b, tie.c, tie.d), tie.expected);
  if (tie.adjacent_terms_swapped >= 0) {
    // The case tells the order of addition apart.
    EXPECT_EQ(ModelFourWeight(tie.a, tie.c, tie.b, tie.d),
              static_cast<unsigned>(tie.adjacent_terms_swapped));
  }
}

// The decimal sums are exact halves: 146.5, then 32.5, then 132.5, the last from 83.16 + 37.72 +
// 8.74 + 2.88. Which way each rounds therefore rests on the stored weights and on the order of
// addition. All 255s give 255 because the four weights add to 1.00.
INSTANTIATE_TEST_SUITE_P(Cases, FourWeightTies,
                         ::testing::Values(FourWeightTie{204, 206, 42, 89, 147, -1},
                                           FourWeightTie{5, 7, 67, 76, 32, -1},
                                           FourWeightTie{231, 164, 38, 16, 133, 132},
                                           FourWeightTie{255, 255, 255, 255, 255, -1}));

TEST(ThirdMix, MatchesItsFormulaForEveryPairOfChannelValues) {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) {
      // Each channel gets another pairing; the top bytes must not count.
      const PixelWord first = 0xA5000000u | a << 16 | b << 8 | (255 - a);
      const PixelWord second = 0x5A000000u | b << 16 | a << 8 | (255 - b);
      // Per channel, the first word is 0.66 · first + 0.33 · second and the second word the
      // reverse.
      const PixelWord expected0 =
          ModelTwoWeight(a, b) << 16 | ModelTwoWeight(b, a) << 8 | ModelTwoWeight(255 - a, 255 - b);
      const PixelWord expected1 =
          ModelTwoWeight(b, a) << 16 | ModelTwoWeight(a, b) << 8 | ModelTwoWeight(255 - b, 255 - a);
      PixelWord pair[2];
      ThirdMix(pair, first, second);
      // ASSERT stops at the first of up to 65536 mismatches.
      ASSERT_EQ(pair[0], expected0) << "a = " << a << ", b = " << b;
      ASSERT_EQ(pair[1], expected1) << "a = " << a << ", b = " << b;
    }
}

TEST(Cell3x, EachWordWeighsItsNeighboursInTheirOrder) {
  // For each block word, which of current (0), right (1), below (2), below-right (3) takes
  // each weight, in the order the terms are added.
  struct Terms {
    int nearer, farther;                  // two-weight words
    int nearest, upper, lower, farthest;  // four-weight words
  };
  // Words 0, 1, 2 and 5 are two-weight blends, and words 3, 4, 6 and 7 four-weight. −1 marks the
  // fields that a word's kind leaves unused.
  const Terms terms[8] = {
      {0, 1, -1, -1, -1, -1}, {1, 0, -1, -1, -1, -1}, {0, 2, -1, -1, -1, -1}, {-1, -1, 0, 1, 2, 3},
      {-1, -1, 1, 0, 3, 2},   {2, 0, -1, -1, -1, -1}, {-1, -1, 2, 0, 3, 1},   {-1, -1, 3, 1, 2, 0},
  };
  // A fixed seed gives the same 20000 rounds of random 32-bit words, top bytes included, on every
  // run.
  std::mt19937 generator(20261216);
  for (int round = 0; round < 20000; ++round) {
    PixelWord words[4];
    for (auto& word : words)
      word = static_cast<PixelWord>(generator());
    PixelWord block[8];
    Cell3x(block, words[0], words[1], words[2], words[3]);
    for (int index = 0; index < 8; ++index) {
      PixelWord expected = 0;
      // Shifts 16, 8 and 0 pick red, green and blue, so the expected top byte stays zero.
      for (int shift = 16; shift >= 0; shift -= 8) {
        const auto channel = [&](int which) { return (words[which] >> shift) & 0xFFu; };
        const Terms& t = terms[index];
        const unsigned value = t.nearer >= 0
                                   ? ModelTwoWeight(channel(t.nearer), channel(t.farther))
                                   : ModelFourWeight(channel(t.nearest), channel(t.upper),
                                                     channel(t.lower), channel(t.farthest));
        expected |= value << shift;
      }
      ASSERT_EQ(block[index], expected) << "block word " << index << ", round " << round;
    }
  }
}

TEST(Cell3x, GreyWorkedExampleCell) {
  PixelWord block[8];
  // Traced: word 0 is 0.66 · 10 + 0.33 · 200 = 72.6 → 73. Word 3 is 3.6 + 46 + 13.8 + 45 = 108.4 →
  // 108. Word 7 is 0.36 · 250 + 0.23 · 200 + 0.23 · 60 + 0.18 · 10 = 151.6 → 152.
  Cell3x(block, Grey(10), Grey(200), Grey(60), Grey(250));
  const PixelWord expected[8] = {Grey(73),  Grey(135), Grey(26),  Grey(108),
                                 Grey(143), Grey(43),  Grey(117), Grey(152)};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(block[i], expected[i]) << "block word " << i;
}
