// The enlargement band by band against the whole-picture passes: for many splits of a picture
// into bands, each band given only its own source rows (and the row after them) in a buffer
// of its own and writing into a buffer of its own, every kernel set, both factors; the bands'
// rows together are the whole picture's, byte for byte, and no band writes outside its rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/expansion_bands.h"
#include "engine/fast_row_kernels.h"
#include "engine/kernel_sets.h"
#include "engine/plane_access.h"
#include "platform/core/exception.h"
#include "tests/engine/tested_kernel_sets.h"
#include "tests/support/picture.h"

namespace {

using Word = std::uint32_t;
constexpr Word kGuard = 0xA5A5A5A5u;

// A band's source rows in a buffer of their own, rows as they lie in a picture stored in
// `order`, with a gap of a few words after each row.
struct BandSource {
  std::vector<Word> words;
  SourcePlane plane;
};

BandSource SourceRowsOf(const Picture& picture, std::size_t first, std::size_t rows,
                        TRowOrder order) {
  const std::size_t stride = picture.width + 3;
  BandSource band{std::vector<Word>(stride * rows, kGuard), {}};
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t at = order == TRowOrder::TopDown ? r : rows - 1 - r;
    std::copy_n(&picture.words[(first + r) * picture.width], picture.width,
                &band.words[at * stride]);
  }
  const auto step = static_cast<std::ptrdiff_t>(stride * sizeof(Word));
  Word* const row0 = &band.words[order == TRowOrder::TopDown ? 0 : (rows - 1) * stride];
  band.plane.row0 = reinterpret_cast<const std::byte*>(row0);
  band.plane.step = order == TRowOrder::TopDown ? -step : step;
  band.plane.width = picture.width;
  band.plane.height = rows;
  return band;
}

// The whole picture's enlargement by the whole-picture passes.
Picture WholeEnlarged(const Picture& source, unsigned factor, const FastRowKernels& kernels,
                      const PassOptions& options) {
  const TBitmap source_bitmap = BitmapOf(source);
  TBitmap destination = PatternBitmap(static_cast<int>(factor * source.width),
                                      static_cast<int>(factor * source.height));
  const ExpansionPlanes planes = AccessPlanes(destination, source_bitmap, factor);
  (factor == 2 ? FastExpand2xPassesWith : FastExpand3xPassesWith)(planes, kernels, options);
  return PictureOf(destination);
}

// The picture enlarged band by band, the bands ending at `ends` (the last is the height).
Picture EnlargedInBands(const Picture& source, unsigned factor,
                        const std::vector<std::size_t>& ends, const FastRowKernels& kernels,
                        const PassOptions& options, TRowOrder order) {
  const std::size_t width = factor * source.width, height = source.height;
  Picture result(width, factor * height, 0);
  std::size_t first = 0;
  for (std::size_t last : ends) {
    const std::size_t source_rows = last - first + (last < height ? 1 : 0);
    const BandSource band_source = SourceRowsOf(source, first, source_rows, order);
    const DestinationRows rows = BandDestinationRows(factor, first, last, height);
    const std::size_t count = rows.last - rows.first;
    // Destination rows with guard words before, between and after them.
    const std::size_t stride = width + 5;
    std::vector<Word> out(stride * count + 5, kGuard);
    DestinationPlane destination;
    const auto step = static_cast<std::ptrdiff_t>(stride * sizeof(Word));
    destination.row0 =
        reinterpret_cast<std::byte*>(&out[order == TRowOrder::TopDown ? 0 : (count - 1) * stride]);
    destination.step = order == TRowOrder::TopDown ? -step : step;
    destination.width = width;
    destination.height = count;
    const ExpansionBand band{band_source.plane, destination, first, last, height};
    (factor == 2 ? FastExpandBand2xWith : FastExpandBand3xWith)(band, kernels, options);
    for (std::size_t r = 0; r < count; ++r) {
      const Word* row = destination.Row(r);
      std::copy_n(row, width, &result.words[(rows.first + r) * width]);
      for (std::size_t i = width; i < stride && row + i < out.data() + out.size(); ++i)
        EXPECT_EQ(kGuard, row[i]) << "a band wrote past its row " << r << ", word " << i;
    }
    first = last;
  }
  return result;
}

// Splits of a picture of `height` rows, as band ends: one band; every row a band; bands of
// two and of three rows; the last row alone; the first row alone; uneven bands.
std::vector<std::vector<std::size_t>> SplitsOf(std::size_t height) {
  std::vector<std::vector<std::size_t>> splits = {{height}, {1, height}, {height - 1, height}};
  for (std::size_t size : {1u, 2u, 3u, 5u}) {
    std::vector<std::size_t> ends;
    for (std::size_t end = size; end < height; end += size)
      ends.push_back(end);
    ends.push_back(height);
    splits.push_back(ends);
  }
  std::vector<std::size_t> uneven;
  for (std::size_t end = 1, size = 1; end < height; size = size % 4 + 1, end += size)
    uneven.push_back(end);
  uneven.push_back(height);
  splits.push_back(uneven);
  return splits;
}

std::string Described(const std::vector<std::size_t>& ends) {
  std::string text;
  for (std::size_t end : ends) {
    if (!text.empty())
      text += ',';
    text += std::to_string(end);
  }
  return text;
}

class ExpansionBandsTest : public ::testing::TestWithParam<std::tuple<unsigned, TestedKernelSet>> {
 protected:
  unsigned Factor() const { return std::get<0>(GetParam()); }
  const TestedKernelSet& Set() const { return std::get<1>(GetParam()); }
};

TEST_P(ExpansionBandsTest, EverySplitIntoBandsGivesTheWholePicturesWords) {
  const FastRowKernels& kernels = Set().kernels();
  // Widths below one vector, around the vector lengths, and wide enough for every route.
  const std::size_t sizes[][2] = {{2, 2}, {3, 7}, {17, 9}, {40, 12}, {130, 11}, {1400, 4}};
  unsigned seed = 1;
  for (const auto& size : sizes) {
    const Picture source = RandomPicture(size[0], size[1], seed++);
    for (const PassOptions options : {PassOptions{.threads = 1, .small_in_place = true},
                                      PassOptions{.threads = 1, .small_in_place = false},
                                      PassOptions{.threads = 3, .small_in_place = false}}) {
      const Picture whole = WholeEnlarged(source, Factor(), kernels, options);
      for (const std::vector<std::size_t>& ends : SplitsOf(source.height))
        for (TRowOrder order : {TRowOrder::TopDown, TRowOrder::BottomUp})
          ASSERT_TRUE(
              SamePicture(whole, EnlargedInBands(source, Factor(), ends, kernels, options, order)))
              << Set().name << ", " << Factor() << "-fold, source " << size[0] << " x " << size[1]
              << ", bands ending at " << Described(ends) << ", " << options.threads << " threads"
              << (options.small_in_place ? ", in place" : "")
              << (order == TRowOrder::TopDown ? ", top-down" : ", bottom-up");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FactorsAndSets, ExpansionBandsTest,
                         ::testing::Combine(::testing::Values(2u, 3u),
                                            ::testing::ValuesIn(TestedKernelSets())),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "fold_" +
                                  std::get<1>(info.param).name;
                         });

TEST(ExpansionBands, DestinationRowsOfABand) {
  struct Case {
    unsigned factor;
    std::size_t first, last, height, destination_first, destination_last;
  };
  for (const Case& c : std::vector<Case>{{2, 0, 5, 5, 0, 10},
                                         {2, 0, 2, 5, 0, 4},
                                         {2, 2, 5, 5, 4, 10},
                                         {3, 0, 4, 4, 0, 12},
                                         {3, 0, 1, 4, 0, 4},
                                         {3, 1, 3, 4, 4, 10},
                                         {3, 3, 4, 4, 10, 12}}) {
    const DestinationRows rows = BandDestinationRows(c.factor, c.first, c.last, c.height);
    EXPECT_EQ(c.destination_first, rows.first)
        << c.factor << "-fold, " << c.first << " to " << c.last;
    EXPECT_EQ(c.destination_last, rows.last)
        << c.factor << "-fold, " << c.first << " to " << c.last;
  }
}

TEST(ExpansionBands, BandsThatDoNotFitThePictureAreRefused) {
  std::vector<Word> source(4 * 3, 0), destination(12 * 12, 0);
  const auto band = [&](std::size_t first, std::size_t last, std::size_t source_rows,
                        std::size_t destination_rows) {
    SourcePlane s{reinterpret_cast<const std::byte*>(source.data()), -16, 4, source_rows};
    DestinationPlane d{reinterpret_cast<std::byte*>(destination.data()), -48, 12, destination_rows};
    return ExpansionBand{s, d, first, last, 3};
  };
  EXPECT_NO_THROW(ExpandBand3x(band(0, 3, 3, 9)));
  EXPECT_NO_THROW(ExpandBand3x(band(1, 2, 2, 3)));
  EXPECT_THROW(ExpandBand3x(band(2, 2, 1, 0)), EInvalidArgument);  // empty
  EXPECT_THROW(ExpandBand3x(band(2, 4, 1, 5)), EInvalidArgument);  // past the last row
  EXPECT_THROW(ExpandBand3x(band(0, 2, 2, 7)), EInvalidArgument);  // without the row after it
  EXPECT_THROW(ExpandBand3x(band(0, 2, 3, 6)), EInvalidArgument);  // too few destination rows
  EXPECT_THROW(ExpandBand2x(band(0, 3, 3, 9)), EInvalidArgument);  // three-fold sizes
}

}  // namespace
