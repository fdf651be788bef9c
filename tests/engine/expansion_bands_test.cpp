// Bands of the enlargement joined together against the whole-picture reference: every kernel
// set this processor runs, on one thread and on two, written in place and streamed, both
// factors, many ways of cutting the source into bands and both orders of the band buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/expansion_bands.h"
#include "engine/fast_row_kernels.h"
#include "engine/kernel_sets.h"
#include "engine/plane_access.h"
#include "engine/reference_passes.h"
#include "platform/core/exception.h"
#include "tests/support/picture.h"

namespace {

SourcePlane PlaneOf(const TBitmap& bitmap) {
  SourcePlane plane;
  plane.row0 = reinterpret_cast<const std::byte*>(bitmap.ScanLine(0));
  plane.step = plane.row0 - reinterpret_cast<const std::byte*>(bitmap.ScanLine(1));
  plane.width = static_cast<std::size_t>(bitmap.Width());
  plane.height = static_cast<std::size_t>(bitmap.Height());
  return plane;
}

Picture ReferenceOf(const TBitmap& source, unsigned factor) {
  TBitmap expected;
  expected.SetPixelFormat(pf32bit);
  expected.SetSize(static_cast<int>(factor) * source.Width(),
                   static_cast<int>(factor) * source.Height());
  if (factor == 2)
    ReferenceExpand2x(expected, source);
  else
    ReferenceExpand3x(expected, source);
  return PictureOf(expected);
}

// The bands enlarged one after the other into one reused buffer, whose old rows and scratch
// must not leak into the result, and copied row by row into a picture.
Picture JoinedBands(const TBitmap& source, unsigned factor, const std::vector<RowRange>& bands,
                    ExpansionBandBuffer::Order order, KernelSet set, const PassOptions& options) {
  const SourcePlane plane = PlaneOf(source);
  std::size_t most = 0;
  for (const RowRange band : bands) {
    const RowRange rows = DestinationRowsOf(factor, plane.height, band);
    most = std::max(most, rows.end - rows.first);
  }
  const ExpansionBandBuffer buffer(factor * plane.width, most, order);
  Picture joined(factor * plane.width, factor * plane.height, 0xDEADBEEF);
  std::size_t next_row = 0;
  for (const RowRange band : bands) {
    const RowRange rows = DestinationRowsOf(factor, plane.height, band);
    EXPECT_EQ(rows.first, next_row) << "the bands leave a gap or overlap";
    const DestinationPlane destination = buffer.Rows(rows.end - rows.first);
    ExpandBandWith(factor, destination, plane, band, RowKernelsOf(set), options);
    for (std::size_t r = 0; r < destination.height; ++r)
      std::memcpy(&joined.At(0, rows.first + r), destination.Row(r), buffer.RowBytes());
    next_row = rows.end;
  }
  EXPECT_EQ(next_row, factor * plane.height);
  return joined;
}

// Cuts into bands of every size up to the height, and a few random cuts.
std::vector<std::vector<RowRange>> CutsOf(std::size_t height, unsigned seed) {
  std::vector<std::vector<RowRange>> cuts;
  for (std::size_t rows = 1; rows <= height; ++rows)
    cuts.push_back(SourceBandsOf(height, rows));
  std::mt19937 random(seed);
  for (int i = 0; i < 4; ++i) {
    std::vector<RowRange> bands;
    for (std::size_t first = 0; first < height;) {
      std::size_t end = std::min(height, first + 1 + random() % 4);
      if (height - end == 1)
        end = height;
      if (end == height && end - first == 1 && !bands.empty()) {
        bands.back().end = end;
        break;
      }
      bands.push_back({first, end});
      first = end;
    }
    cuts.push_back(bands);
  }
  return cuts;
}

class ExpansionBandsTest : public ::testing::TestWithParam<std::tuple<KernelSet, unsigned>> {};

TEST_P(ExpansionBandsTest, JoinedBandsEqualTheWholePicture) {
  const auto [set, factor] = GetParam();
  if (!ProcessorHas(set))
    GTEST_SKIP() << "this processor lacks the " << KernelSetName(set)
                 << " instructions: its kernels are not tested here";
  const std::vector<std::pair<std::size_t, std::size_t>> sizes = {
      {2, 2}, {3, 2}, {2, 3}, {5, 7}, {17, 9}, {33, 12}, {130, 11}};
  unsigned seed = 1;
  for (const auto& [width, height] : sizes) {
    for (const TRowOrder source_order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
      const TBitmap source = BitmapOf(RandomPicture(width, height, ++seed), source_order);
      const Picture expected = ReferenceOf(source, factor);
      for (const auto& bands : CutsOf(height, seed)) {
        for (const auto order :
             {ExpansionBandBuffer::Order::TopDown, ExpansionBandBuffer::Order::BottomUp}) {
          for (const PassOptions options : {PassOptions{.threads = 1, .small_in_place = true},
                                            PassOptions{.threads = 2, .small_in_place = false}}) {
            EXPECT_TRUE(expected == JoinedBands(source, factor, bands, order, set, options))
                << KernelSetName(set) << ", " << factor << "-fold, " << width << " x " << height
                << ", " << bands.size() << " bands, first " << bands[0].end - bands[0].first
                << " rows, " << options.threads << " threads";
          }
        }
      }
    }
  }
}

// Wide rows take the passes' streamed route, row by row.
TEST_P(ExpansionBandsTest, WideRowsJoinedEqualTheWholePicture) {
  const auto [set, factor] = GetParam();
  if (!ProcessorHas(set))
    GTEST_SKIP() << "this processor lacks the " << KernelSetName(set)
                 << " instructions: its kernels are not tested here";
  const TBitmap source = BitmapOf(RandomPicture(3000, 9, 77));
  const Picture expected = ReferenceOf(source, factor);
  for (const std::size_t rows : {1, 2, 4, 9}) {
    for (const unsigned threads : {1u, 3u}) {
      EXPECT_TRUE(expected == JoinedBands(source, factor, SourceBandsOf(9, rows),
                                          ExpansionBandBuffer::Order::BottomUp, set,
                                          {.threads = threads, .small_in_place = true}))
          << KernelSetName(set) << ", " << factor << "-fold, bands of " << rows << " rows";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySet, ExpansionBandsTest,
                         ::testing::Combine(::testing::ValuesIn(AllKernelSets()),
                                            ::testing::Values(2u, 3u)),
                         [](const auto& info) {
                           return std::string(KernelSetName(std::get<0>(info.param))) + "_x" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(SourceBandsOf, CoverTheHeightAndEndInTwoRowsAtLeast) {
  for (std::size_t height = 2; height < 40; ++height) {
    for (std::size_t rows = 1; rows <= height + 1; ++rows) {
      const auto bands = SourceBandsOf(height, rows);
      ASSERT_FALSE(bands.empty());
      EXPECT_EQ(bands.front().first, 0u);
      EXPECT_EQ(bands.back().end, height);
      EXPECT_GE(bands.back().end - bands.back().first, 2u) << height << ", " << rows;
      for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].first, bands[i - 1].end);
    }
  }
}

TEST(ExpandBand, RefusesABandThatCannotStandAlone) {
  const TBitmap source = BitmapOf(RandomPicture(4, 5, 3));
  const ExpansionBandBuffer buffer(8, 10, ExpansionBandBuffer::Order::TopDown);
  // The last row alone has neither a row after it nor a second row of its own.
  EXPECT_THROW(ExpandBand2x(buffer.Rows(2), PlaneOf(source), {4, 5}), EInvalidArgument);
  // A plane of the wrong number of rows.
  EXPECT_THROW(ExpandBand2x(buffer.Rows(3), PlaneOf(source), {0, 2}), EInvalidArgument);
}

}  // namespace
