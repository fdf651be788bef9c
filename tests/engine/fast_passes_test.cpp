// The fast passes side by side with the straightforward ones: every kernel set that this
// processor runs, natively or emulated (the others are reported as skipped), on one thread and on
// two, on random pictures of many sizes and both storage orders, on pictures built to land on
// decimal ties, and the fast three-fold blends against the extended-precision ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/expansion_unit.h"
#include "engine/fast_channel_blends.h"
#include "engine/fast_passes.h"
#include "engine/fast_row_kernels.h"
#include "engine/fast_streamed_row.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/plane_access.h"
#include "engine/reference_passes.h"
#include "tests/engine/tested_kernel_sets.h"
#include "tests/support/picture.h"

namespace {

// The sanitizer build runs the same checks on fewer inputs.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kScale = 8;
#else
constexpr unsigned kScale = 1;
#endif

// Enlarges `source` with the reference passes and with the set's fast passes: streamed on one
// thread and on two, and written in place as the public passes write small pictures; every
// destination starts from a different pattern, and all must give the same picture.
void ExpectFastEqualsReference(const TestedKernelSet& set, const Picture& source, unsigned factor,
                               TRowOrder source_order, TRowOrder destination_order) {
  const TBitmap source_bitmap = BitmapOf(source, source_order);
  const int width = static_cast<int>(factor * source.width);
  const int height = static_cast<int>(factor * source.height);
  TBitmap expected = PatternBitmap(width, height, destination_order);
  if (factor == 2)
    ReferenceExpand2x(expected, source_bitmap);
  else
    ReferenceExpand3x(expected, source_bitmap);
  const Picture expected_picture = PictureOf(expected);

  for (const PassOptions options : {PassOptions{.threads = 1, .small_in_place = false},
                                    PassOptions{.threads = 2, .small_in_place = false},
                                    PassOptions{.threads = 1, .small_in_place = true}}) {
    TBitmap actual(destination_order);
    actual.SetPixelFormat(pf32bit);
    actual.SetSize(width, height);
    // Not a pattern the reference was given: nothing of the old content may survive.
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        actual.SetPixel(column, row, 0x5A5A5A5Au ^ static_cast<std::uint32_t>(row * 7919 + column));
    const ExpansionPlanes planes = AccessPlanes(actual, source_bitmap, factor);
    if (factor == 2)
      FastExpand2xPassesWith(planes, set.kernels(), options);
    else
      FastExpand3xPassesWith(planes, set.kernels(), options);
    EXPECT_TRUE(SamePicture(expected_picture, PictureOf(actual)))
        << set.name << ", " << options.threads << " threads, "
        << (options.small_in_place ? "in place, " : "streamed, ") << factor << "-fold, source "
        << source.width << " x " << source.height;
  }
}

// Widths around every vector length (4, 8 and 16 cells) and its tails, and multiples of 16,
// whose three-fold rows lie on whole 64-byte lines; heights small and odd.
const std::vector<std::size_t> kWidths = {2,  3,  4,  5,  6,  7,  8,  9,   10,  11,
                                          12, 13, 16, 17, 18, 23, 24, 25,  31,  32,
                                          33, 48, 63, 64, 65, 80, 97, 100, 160, 257};
const std::vector<std::size_t> kHeights = {2, 3, 4, 7, 12};

class FastPassesTest : public ::testing::TestWithParam<std::tuple<unsigned, TestedKernelSet>> {
 protected:
  unsigned Factor() const { return std::get<0>(GetParam()); }
  const TestedKernelSet& Set() const { return std::get<1>(GetParam()); }
};

TEST_P(FastPassesTest, RandomPicturesOfManySizesMatchTheReference) {
  unsigned seed = 1;
  for (std::size_t width : kWidths)
    for (std::size_t height : kHeights)
      ExpectFastEqualsReference(Set(), RandomPicture(width, height, seed++), Factor(),
                                TRowOrder::BottomUp, TRowOrder::BottomUp);
}

TEST_P(FastPassesTest, EveryPairOfStorageOrdersMatchesTheReference) {
  const TRowOrder orders[] = {TRowOrder::BottomUp, TRowOrder::TopDown};
  unsigned seed = 100;
  for (TRowOrder source_order : orders)
    for (TRowOrder destination_order : orders)
      for (std::size_t width : {2u, 9u, 37u})
        ExpectFastEqualsReference(Set(), RandomPicture(width, 5, seed++), Factor(), source_order,
                                  destination_order);
}

// Rows too wide for a row pair's rows to be built in the buffer are written row by row.
TEST_P(FastPassesTest, WideRowsWrittenRowByRowMatchTheReference) {
  unsigned seed = 300;
  for (std::size_t width : {456u, 471u, 1025u, 1040u})
    ExpectFastEqualsReference(Set(), RandomPicture(width, 4, seed++), Factor(), TRowOrder::BottomUp,
                              TRowOrder::TopDown);
}

TEST_P(FastPassesTest, LargerRandomPicturesMatchTheReference) {
  ExpectFastEqualsReference(Set(), RandomPicture(301, 203 / kScale, 7), Factor(),
                            TRowOrder::BottomUp, TRowOrder::TopDown);
}

TEST_P(FastPassesTest, UniformAndExtremePicturesMatchTheReference) {
  for (std::uint32_t word : {0x00000000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFF000000u, 0x80808080u})
    ExpectFastEqualsReference(Set(), Picture(19, 3, word), Factor(), TRowOrder::BottomUp,
                              TRowOrder::BottomUp);
}

INSTANTIATE_TEST_SUITE_P(FactorsAndSets, FastPassesTest,
                         ::testing::Combine(::testing::Values(2u, 3u),
                                            ::testing::ValuesIn(TestedKernelSets())),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "fold_" +
                                  std::get<1>(info.param).name;
                         });

// The cells' words of the kernels as the straightforward routines compute them.
void ExpectedPlainCells2x(std::uint32_t* out, const std::uint32_t* s, std::size_t count) {
  for (std::size_t c = 0; c < count; ++c) {
    out[2 * c] = s[c];
    HalfMix(out[2 * c + 1], s[c], s[c + 1]);
  }
}

void ExpectedBlendCells2x(std::uint32_t* out, const std::uint32_t* s, const std::uint32_t* t,
                          std::size_t count) {
  for (std::size_t c = 0; c < count; ++c) {
    PixelWord block[3];
    Cell2x(block, s[c], s[c + 1], t[c], t[c + 1]);
    out[2 * c] = block[1];
    out[2 * c + 1] = block[2];
  }
}

void ExpectedCellRows3x(std::uint32_t* placed, std::uint32_t* upper, std::uint32_t* lower,
                        const std::uint32_t* s, const std::uint32_t* t, std::size_t count) {
  for (std::size_t c = 0; c < count; ++c) {
    PixelWord block[8];
    Cell3x(block, s[c], s[c + 1], t[c], t[c + 1]);
    const PixelWord rows[3][3] = {
        {s[c], block[0], block[1]}, {block[2], block[3], block[4]}, {block[5], block[6], block[7]}};
    std::uint32_t* const out[3] = {placed, upper, lower};
    for (int row = 0; row < 3; ++row)
      if (out[row] != nullptr)
        std::copy_n(rows[row], 3, out[row] + 3 * c);
  }
}

// Each kernel of a set on its own, its output starting at every word offset within a 64-byte
// line and for cell counts around the vector lengths: the words equal the straightforward
// routines', and nothing outside the cells' words is touched. Every set has every kernel but the
// streamed ones, so that every pass has what it needs.
class FastRowKernelsTest : public ::testing::TestWithParam<TestedKernelSet> {};

TEST_P(FastRowKernelsTest, EveryAlignmentAndCountWritesExactlyTheCellsWords) {
  const FastRowKernels& kernels = GetParam().kernels();
  const std::string& name = GetParam().name;
  constexpr std::uint32_t kGuard = 0xA5A5A5A5u;
  const Picture rows = RandomPicture(80, 2, 3);
  const std::uint32_t* s = rows.words.data();
  const std::uint32_t* t = s + rows.width;
  ASSERT_TRUE(kernels.plain_cells_2x && kernels.plain_cells_3x && kernels.cell_rows_2x &&
              kernels.cell_rows_3x && kernels.stream_words);
  {
    for (std::size_t offset = 0; offset < 16; ++offset)
      for (std::size_t count = 0; count < 72; ++count) {
        // Destination words start `offset` words after a 64-byte boundary.
        alignas(64) std::uint32_t expected[2][16 + 3 * 80 + 16], actual[2][16 + 3 * 80 + 16];
        const auto check = [&](const char* kernel) {
          StreamingDone();  // the streaming stores, before reading the words back
          for (int row = 0; row < 2; ++row)
            for (std::size_t i = 0; i < std::size(actual[row]); ++i)
              ASSERT_EQ(expected[row][i], actual[row][i])
                  << name << " " << kernel << ", offset " << offset << ", count " << count
                  << ", row " << row << ", word " << i;
        };
        const auto reset = [&] {
          for (int row = 0; row < 2; ++row)
            for (std::size_t i = 0; i < std::size(actual[row]); ++i)
              expected[row][i] = actual[row][i] = kGuard;
        };
        reset();
        ExpectedPlainCells2x(expected[0] + offset, s, count);
        kernels.plain_cells_2x(actual[0] + offset, s, count);
        check("plain 2x");
        reset();
        ExpectedCellRows3x(expected[0] + offset, nullptr, nullptr, s, s, count);
        kernels.plain_cells_3x(actual[0] + offset, s, count);
        check("plain 3x");
        for (auto [cell_rows, kernel] : {std::pair{kernels.cell_rows_2x, "cell rows 2x"},
                                         {kernels.streamed_cell_rows_2x, "streamed 2x"}}) {
          if (!cell_rows)
            continue;
          reset();
          ExpectedPlainCells2x(expected[0] + offset, s, count);
          ExpectedBlendCells2x(expected[1] + offset, s, t, count);
          cell_rows(actual[0] + offset, actual[1] + offset, s, t, count);
          check(kernel);
        }
        for (auto [cell_rows, kernel] : {std::pair{kernels.cell_rows_3x, "cell rows 3x"},
                                         {kernels.streamed_cell_rows_3x, "streamed 3x"}}) {
          if (!cell_rows)
            continue;
          alignas(64) std::uint32_t placed_expected[16 + 3 * 80 + 16],
              placed_actual[16 + 3 * 80 + 16];
          reset();
          std::fill(std::begin(placed_expected), std::end(placed_expected), kGuard);
          std::fill(std::begin(placed_actual), std::end(placed_actual), kGuard);
          ExpectedCellRows3x(placed_expected + offset, expected[0] + offset, expected[1] + offset,
                             s, t, count);
          cell_rows(placed_actual + offset, actual[0] + offset, actual[1] + offset, s, t, count);
          check(kernel);
          for (std::size_t i = 0; i < std::size(placed_actual); ++i)
            ASSERT_EQ(placed_expected[i], placed_actual[i])
                << name << " " << kernel << " placed row, offset " << offset << ", count " << count
                << ", word " << i;
        }
        if (HasFatalFailure())
          return;
      }
  }
}

// The set's streaming copy: every group of words in place, nothing beyond them touched.
TEST_P(FastRowKernelsTest, StreamingCopyWritesExactlyItsWords) {
  const StreamWordsKernel stream_words = GetParam().kernels().stream_words;
  const Picture words = RandomPicture(64, 1, 9);
  for (std::size_t start : {0u, 8u, 16u})
    for (std::size_t count = 0; count <= 48; count += kStreamedGroupWords) {
      alignas(64) std::uint32_t out[96];
      std::fill(std::begin(out), std::end(out), 0xA5A5A5A5u);
      stream_words(out + start, words.words.data(), count);
      StreamingDone();
      for (std::size_t i = 0; i < std::size(out); ++i) {
        const bool copied = i >= start && i < start + count;
        ASSERT_EQ(copied ? words.words[i - start] : 0xA5A5A5A5u, out[i])
            << GetParam().name << ", start " << start << ", count " << count << ", word " << i;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, FastRowKernelsTest, ::testing::ValuesIn(TestedKernelSets()),
                         [](const auto& info) { return info.param.name; });

unsigned ChannelAt(std::uint32_t word, int shift) {
  return (word >> shift) & 0xFF;
}

bool IsTwoWeightTie(unsigned nearer, unsigned farther) {
  return (66 * nearer + 33 * farther) % 100 == 50;
}
bool IsFourWeightTie(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (36 * a + 23 * b + 23 * c + 18 * d) % 100 == 50;
}

// Random words whose channels are chosen, where they can be, so that the four-weight blend of
// the cell above and to the left, or else the two-weight blend with the left-hand neighbour,
// lands exactly on a decimal tie.
Picture TieHeavyPicture(std::size_t width, std::size_t height, unsigned seed) {
  std::mt19937 generator(seed);
  Picture picture = RandomPicture(width, height, seed);
  for (std::size_t r = 0; r < height; ++r)
    for (std::size_t c = 1; c < width; ++c) {
      std::uint32_t word = picture.At(c, r) & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        std::vector<unsigned> ties;
        for (unsigned v = 0; v < 256; ++v) {
          const unsigned left = ChannelAt(picture.At(c - 1, r), shift);
          const bool four_weight_tie =
              r > 0 && IsFourWeightTie(ChannelAt(picture.At(c - 1, r - 1), shift),
                                       ChannelAt(picture.At(c, r - 1), shift), left, v);
          if (four_weight_tie || (r == 0 && IsTwoWeightTie(left, v)))
            ties.push_back(v);
        }
        if (ties.empty())
          for (unsigned v = 0; v < 256; ++v)
            if (IsTwoWeightTie(ChannelAt(picture.At(c - 1, r), shift), v))
              ties.push_back(v);
        const unsigned value = ties.empty() ? generator() & 0xFF : ties[generator() % ties.size()];
        word |= value << shift;
      }
      picture.At(c, r) = word;
    }
  return picture;
}

TEST_P(FastPassesTest, PicturesFullOfDecimalTiesMatchTheReference) {
  const Picture source = TieHeavyPicture(67, 40 / kScale, 11);
  std::size_t cells = 0, ties = 0;
  for (std::size_t r = 0; r + 1 < source.height; ++r)
    for (std::size_t c = 0; c + 1 < source.width; ++c, ++cells)
      ties +=
          IsFourWeightTie(ChannelAt(source.At(c, r), 0), ChannelAt(source.At(c + 1, r), 0),
                          ChannelAt(source.At(c, r + 1), 0), ChannelAt(source.At(c + 1, r + 1), 0));
  ASSERT_GT(ties * 3, cells) << "the picture should put a third of its cells on ties";
  ExpectFastEqualsReference(Set(), source, Factor(), TRowOrder::BottomUp, TRowOrder::BottomUp);
  ExpectFastEqualsReference(Set(), source, Factor(), TRowOrder::TopDown, TRowOrder::BottomUp);
}

TEST(FastPasses, ThePublicRoutinesUseTheChosenKernels) {
  const KernelSetChoice choice = KernelSetFromVariable(std::getenv("BITMAP_EXPANSION_KERNELS"));
  const KernelSetChoice best = KernelSetFromVariable(nullptr);
  EXPECT_EQ(&ChosenRowKernels(), &RowKernelsOf(choice.error.empty() ? choice.set : best.set));
  const Picture source = TieHeavyPicture(41, 9, 5);
  for (unsigned factor : {2u, 3u}) {
    const TBitmap source_bitmap = BitmapOf(source);
    const int width = static_cast<int>(factor * source.width);
    const int height = static_cast<int>(factor * source.height);
    TBitmap expected = PatternBitmap(width, height), actual = PatternBitmap(width, height);
    (factor == 2 ? ReferenceExpand2x : ReferenceExpand3x)(expected, source_bitmap);
    (factor == 2 ? Expand2x : Expand3x)(actual, source_bitmap);
    EXPECT_TRUE(SamePicture(PictureOf(expected), PictureOf(actual))) << factor << "-fold";
  }
}

// The workers of a pass round as the calling thread does, even where the caller's mode changed
// after the workers started: with rounding toward zero, two threads give what one gives.
TEST(FastPasses, WorkerThreadsComputeInTheCallersFloatingPointMode) {
  const Picture source = RandomPicture(70, 40, 21);
  const TBitmap source_bitmap = BitmapOf(source);
  const auto enlarge = [&](unsigned threads) {
    TBitmap destination = PatternBitmap(210, 120);
    FastExpand3xPassesWith(AccessPlanes(destination, source_bitmap, 3), ChosenRowKernels(),
                           {.threads = threads, .small_in_place = false});
    return PictureOf(destination);
  };
  const Picture in_the_usual_mode = enlarge(2);  // the workers start here
  const FloatingPointMode usual = CurrentFloatingPointMode();
  LoadFloatingPointMode(
      {usual.x87_control, (usual.mxcsr & ~_MM_ROUND_MASK) | _MM_ROUND_TOWARD_ZERO});
  const Picture one_thread = enlarge(1), two_threads = enlarge(2);
  LoadFloatingPointMode(usual);
  EXPECT_FALSE(one_thread == in_the_usual_mode) << "rounding toward zero should show";
  EXPECT_TRUE(SamePicture(one_thread, two_threads));
}

// The fast blends of one channel against the extended-precision routines: every pair of
// two-weight inputs, and millions of four-weight inputs (random ones and decimal ties). The
// four-weight words of a cell are one formula with their pixels in other places, so each
// Cell3x call checks four permutations of each of its three channel quadruples.
std::uint32_t Gray3(unsigned blue, unsigned green, unsigned red) {
  return red << 16 | green << 8 | blue;
}

TEST(FastThreeFoldBlends, TwoWeightBlendEqualsExtendedPrecisionForEveryInput) {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) {
      PixelWord pair[2];
      ThirdMix(pair, a, b);
      ASSERT_EQ(static_cast<unsigned>(FastTwoWeight(a, b)), pair[0] & 0xFF) << a << ", " << b;
      // Both words at once, each channel with other values, the top bytes set.
      const std::uint32_t first = 0xFF000000u | a << 16 | b << 8 | a;
      const std::uint32_t second = 0x80000000u | b << 16 | a << 8 | b;
      ThirdMix(pair, first, second);
      const ThirdMixPair both = FastThirdMixPair(first, second);
      ASSERT_EQ(both.nearer_first, pair[0]) << a << ", " << b;
      ASSERT_EQ(both.nearer_second, pair[1]) << a << ", " << b;
      PixelWord half;
      HalfMix(half, first, second);
      ASSERT_EQ(FastHalfMixWord(first, second), half) << a << ", " << b;
    }
}

// The fast four-weight blend of each channel of four words.
std::uint32_t FastFourWeightWord(std::uint32_t nearest, std::uint32_t upper_adjacent,
                                 std::uint32_t lower_adjacent, std::uint32_t farthest) {
  std::uint32_t word = 0;
  for (int shift = 0; shift < 24; shift += 8)
    word |= static_cast<std::uint32_t>(
                FastFourWeight(ChannelAt(nearest, shift), ChannelAt(upper_adjacent, shift),
                               ChannelAt(lower_adjacent, shift), ChannelAt(farthest, shift)))
            << shift;
  return word;
}

void ExpectFourWeightWordsMatch(const unsigned quads[3][4]) {
  const std::uint32_t current = Gray3(quads[0][0], quads[1][0], quads[2][0]);
  const std::uint32_t right = Gray3(quads[0][1], quads[1][1], quads[2][1]);
  const std::uint32_t below = Gray3(quads[0][2], quads[1][2], quads[2][2]);
  const std::uint32_t below_right = Gray3(quads[0][3], quads[1][3], quads[2][3]);
  PixelWord block[8];
  Cell3x(block, current, right, below, below_right);
  ASSERT_EQ(FastFourWeightWord(current, right, below, below_right), block[3])
      << std::hex << current << " " << right << " " << below << " " << below_right;
  ASSERT_EQ(FastFourWeightWord(right, current, below_right, below), block[4]);
  ASSERT_EQ(FastFourWeightWord(below, current, below_right, right), block[6]);
  ASSERT_EQ(FastFourWeightWord(below_right, right, below, current), block[7]);
}

TEST(FastThreeFoldBlends, FourWeightBlendEqualsExtendedPrecisionOnMillionsOfInputs) {
  std::mt19937 generator(2024);
  const unsigned calls = 3'000'000 / kScale;  // 3 channels x 4 permutations each: 36 million
  for (unsigned i = 0; i < calls; ++i) {
    unsigned quads[3][4];
    for (auto& quad : quads)
      for (unsigned& value : quad)
        value = generator() & 0xFF;
    ExpectFourWeightWordsMatch(quads);
    if (HasFatalFailure())
      return;
  }
}

TEST(FastThreeFoldBlends, FourWeightBlendEqualsExtendedPrecisionAtDecimalTies) {
  // For each remainder of 36a + 23b + 23c modulo 100, the last values d that complete a tie.
  std::vector<unsigned> completing[100];
  for (unsigned rest = 0; rest < 100; ++rest)
    for (unsigned d = 0; d < 256; ++d)
      if ((rest + 18 * d) % 100 == 50)
        completing[rest].push_back(d);
  std::mt19937 generator(77);
  const unsigned calls = 3'000'000 / kScale;
  for (unsigned i = 0; i < calls; ++i) {
    unsigned quads[3][4];
    for (auto& quad : quads) {
      std::size_t rest = 0;
      do {
        for (int k = 0; k < 3; ++k)
          quad[k] = generator() & 0xFF;
        rest = (36 * quad[0] + 23 * quad[1] + 23 * quad[2]) % 100;
      } while (completing[rest].empty());  // 18d reaches only even remainders
      quad[3] = completing[rest][generator() % completing[rest].size()];
    }
    ExpectFourWeightWordsMatch(quads);
    if (HasFatalFailure())
      return;
  }
}

}  // namespace
