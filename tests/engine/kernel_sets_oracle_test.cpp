// Every kernel set, native and emulated, against the position-by-position picture on 1, 2 and
// 8 threads: the fast passes' every route (in place, streamed, wide rows) at widths around the
// vector lengths and with rows on and off whole 64-byte lines.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/fast_row_kernels.h"
#include "engine/plane_access.h"
#include "expansion_oracle.h"
#include "tests/engine/tested_kernel_sets.h"
#include "tests/support/picture.h"

namespace {

// The parameter pairs a factor of 2 or 3 with one tested kernel set, so every set runs both
// expansions.
class KernelSetOracleTest : public ::testing::TestWithParam<std::tuple<unsigned, TestedKernelSet>> {
 protected:
  unsigned Factor() const { return std::get<0>(GetParam()); }
  const TestedKernelSet& Set() const { return std::get<1>(GetParam()); }
};

TEST_P(KernelSetOracleTest, EveryThreadCountGivesThePositionTable) {
  // Source width × height pairs, from the smallest accepted source, 2 × 2, to a wide strip of 470
  // × 5.
  const std::size_t sizes[][2] = {{2, 2},   {5, 3},   {15, 9},  {16, 8}, {31, 17},
                                  {33, 16}, {64, 10}, {97, 23}, {470, 5}};
  // Seeds run 40 to 48, one per size and the same for every parameter, so a failure repeats
  // exactly.
  unsigned seed = 40;
  for (const auto& size : sizes) {
    const Picture source = RandomPicture(size[0], size[1], seed++);
    // Computed once per size and reused for all 12 combinations of row order, thread count and
    // in-place choice.
    const Picture expected = Factor() == 2 ? ExpectedExpand2x(source) : ExpectedExpand3x(source);
    for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown})
      for (unsigned threads : {1u, 2u, 8u})
        for (bool small_in_place : {false, true}) {
          // A new source and destination for each combination, so one run's output cannot make the
          // next one pass.
          const TBitmap source_bitmap = BitmapOf(source, order);
          TBitmap destination = PatternBitmap(static_cast<int>(Factor() * size[0]),
                                              static_cast<int>(Factor() * size[1]), order);
          const ExpansionPlanes planes = AccessPlanes(destination, source_bitmap, Factor());
          const PassOptions options{.threads = threads, .small_in_place = small_in_place};
          (Factor() == 2 ? FastExpand2xPassesWith : FastExpand3xPassesWith)(planes, Set().kernels(),
                                                                            options);
          // ASSERT stops at the first mismatch; the message names every loop variable needed to
          // rerun that case.
          ASSERT_TRUE(SamePicture(expected, PictureOf(destination)))
              << Set().name << ", " << Factor() << "-fold, source " << size[0] << " x " << size[1]
              << ", " << threads << " threads" << (small_in_place ? ", in place" : ", streamed")
              << (order == TRowOrder::TopDown ? ", top-down" : ", bottom-up");
        }
  }
}

// The suite has 2 × the number of tested sets instances, named like "3fold_" followed by the set's
// name.
INSTANTIATE_TEST_SUITE_P(FactorsAndSets, KernelSetOracleTest,
                         ::testing::Combine(::testing::Values(2u, 3u),
                                            ::testing::ValuesIn(TestedKernelSets())),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "fold_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
