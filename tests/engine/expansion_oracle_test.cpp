// Every routine against the position-by-position picture, over sizes (down to the smallest
// and past the old 16-bit limits) and over both storage orders of either bitmap.

#include <gtest/gtest.h>

#include "expansion_oracle.h"
#include "expansion_routines.h"

namespace {

struct SizeCase {
  std::size_t width, height;
  TRowOrder source_order, destination_order;
};

struct OracleRun {
  SizeCase size;
  const ExpansionRoutine* routine;
};

const char* OrderName(TRowOrder order) {
  return order == TRowOrder::BottomUp ? "BottomUp" : "TopDown";
}

std::vector<OracleRun> OracleRuns() {
  constexpr auto up = TRowOrder::BottomUp, down = TRowOrder::TopDown;
  const SizeCase sizes[] = {
      {2, 2, up, up},
      {2, 2, down, down},
      {2, 2, up, down},
      {2, 2, down, up},
      {7, 5, up, up},
      {7, 5, up, down},
      {7, 5, down, up},
      {3, 2, up, up},
      {2, 3, down, up},
      {33, 17, up, down},
      // Wider or taller than 16-bit counters allow for either factor.
      {32769, 2, up, down},
      {2, 65537, down, up},
      {21846, 2, up, up},
      {2, 21846, up, down},
  };
  std::vector<OracleRun> runs;
  for (const auto& size : sizes)
    for (const auto& routine : AllExpansionRoutines())
      runs.push_back({size, &routine});
  return runs;
}

class ExpansionMatchesPositionTable : public ::testing::TestWithParam<OracleRun> {};

TEST_P(ExpansionMatchesPositionTable, ForEverySizeAndStorageOrder) {
  const auto& [size, routine] = GetParam();
  const Picture source_picture =
      RandomPicture(size.width, size.height, static_cast<unsigned>(size.width * 977 + size.height));
  const TBitmap source = BitmapOf(source_picture, size.source_order);
  // The destination starts with a pattern: every word that the routine fails to write, or
  // leaves at a value it copied before it was final, shows.
  TBitmap destination =
      PatternBitmap(static_cast<int>(routine->factor * size.width),
                    static_cast<int>(routine->factor * size.height), size.destination_order);
  routine->expand(destination, source);
  const Picture expected =
      routine->factor == 2 ? ExpectedExpand2x(source_picture) : ExpectedExpand3x(source_picture);
  EXPECT_TRUE(SamePicture(expected, PictureOf(destination)));
  EXPECT_TRUE(SamePicture(source_picture, PictureOf(source)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExpansionMatchesPositionTable, ::testing::ValuesIn(OracleRuns()),
                         [](const auto& info) {
                           const SizeCase& size = info.param.size;
                           return std::string(info.param.routine->name) + "_" +
                                  std::to_string(size.width) + "x" + std::to_string(size.height) +
                                  "_" + OrderName(size.source_order) + "To" +
                                  OrderName(size.destination_order);
                         });

class TwoFoldPastSixteenBits : public ::testing::TestWithParam<const ExpansionRoutine*> {};

TEST_P(TwoFoldPastSixteenBits, PutsTheRightEdgeIntoTheLastTwoColumns) {
  // 32769 source columns: the edge lands in destination columns 65536 and 65537, which a
  // 16-bit column number would wrap onto columns 0 and 1.
  const Picture source_picture = RandomPicture(32769, 2, 7);
  const TBitmap source = BitmapOf(source_picture);
  TBitmap destination = PatternBitmap(65538, 4);
  GetParam()->expand(destination, source);
  const PixelWord top = source_picture.At(32768, 0), bottom = source_picture.At(32768, 1);
  PixelWord mix;
  HalfMix(mix, top, bottom);
  for (int column : {65536, 65537}) {
    EXPECT_EQ(destination.Pixel(column, 0), top);
    EXPECT_EQ(destination.Pixel(column, 1), mix);
    EXPECT_EQ(destination.Pixel(column, 2), bottom);
    EXPECT_EQ(destination.Pixel(column, 3), bottom);
  }
  EXPECT_EQ(destination.Pixel(0, 0), source_picture.At(0, 0));
  EXPECT_EQ(destination.Pixel(1, 0) >> 24, 0u);  // a blend, not the edge word
}

INSTANTIATE_TEST_SUITE_P(Routines, TwoFoldPastSixteenBits,
                         ::testing::Values(&AllExpansionRoutines()[0], &AllExpansionRoutines()[1]),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
