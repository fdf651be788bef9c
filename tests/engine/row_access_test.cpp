// What every routine does with a source or destination it cannot enlarge: the error, and a
// destination left exactly as it was.

#include <gtest/gtest.h>

#include "expansion_routines.h"
#include "platform/core/exception.h"
#include "tests/support/picture.h"

namespace {

// An EInvalidGraphicOperation is expected for ScanLineError, and an EInvalidArgument for
// InvalidArgument.
enum class Expected { ScanLineError, InvalidArgument };

struct RejectedCase {
  const char* name;
  int source_width, source_height;
  // Destination size as factor · source size plus these; format as given.
  int extra_width, extra_height;
  TPixelFormat destination_format;
  Expected error;
  const char* message;  // with %u for the factor
};

// Which check fires depends on height before width. EmptySource (0 × 0) still gets the row error,
// while NoColumnSource (0 × 3) reaches the width check. For factor 2,
// DestinationWithRowsAndColumnsSwapped gives 2·4−4 = 4 wide and 2·2+4 = 8 high, which is 4 × 8
// where 8 × 4 is needed.
const RejectedCase kRejectedCases[] = {
    {"OneRowSource", 5, 1, 0, 0, pf32bit, Expected::ScanLineError, "Scan line index out of range"},
    // The row requests come before every check of size and format.
    {"OneRowSourceAndWrongDestination", 5, 1, 1, 0, pf24bit, Expected::ScanLineError,
     "Scan line index out of range"},
    {"OneRowOneColumnSource", 1, 1, 0, 0, pf32bit, Expected::ScanLineError,
     "Scan line index out of range"},
    {"EmptySource", 0, 0, 2, 2, pf32bit, Expected::ScanLineError, "Scan line index out of range"},
    {"OneColumnSource", 1, 4, 0, 0, pf32bit, Expected::InvalidArgument,
     "Source bitmap is less than 2 pixels wide"},
    {"NoColumnSource", 0, 3, 2, 0, pf32bit, Expected::InvalidArgument,
     "Source bitmap is less than 2 pixels wide"},
    {"DestinationOf24Bits", 3, 3, 0, 0, pf24bit, Expected::InvalidArgument,
     "Destination bitmap is not 32 bits per pixel"},
    {"DestinationOfDeviceFormat", 3, 3, 0, 0, pfDevice, Expected::InvalidArgument,
     "Destination bitmap is not 32 bits per pixel"},
    {"DestinationOneColumnShort", 3, 3, -1, 0, pf32bit, Expected::InvalidArgument,
     "Destination bitmap is not %u times the width and height of the source"},
    {"DestinationOneRowTooMany", 3, 3, 0, 1, pf32bit, Expected::InvalidArgument,
     "Destination bitmap is not %u times the width and height of the source"},
    {"DestinationWithRowsAndColumnsSwapped", 4, 2, -4, 4, pf32bit, Expected::InvalidArgument,
     "Destination bitmap is not %u times the width and height of the source"},
};

struct RejectedRun {
  const RejectedCase* rejected;
  const ExpansionRoutine* routine;
};

// Each case is paired with each routine, so there are cases × routines runs.
std::vector<RejectedRun> RejectedRuns() {
  std::vector<RejectedRun> runs;
  for (const auto& rejected : kRejectedCases)
    for (const auto& routine : AllExpansionRoutines())
      runs.push_back({&rejected, &routine});
  return runs;
}

class RejectedExpansion : public ::testing::TestWithParam<RejectedRun> {};

TEST_P(RejectedExpansion, FailsBeforeWritingAnything) {
  const auto& [rejected, routine] = GetParam();
  const int factor = static_cast<int>(routine->factor);
  const TBitmap source =
      BitmapOf(RandomPicture(static_cast<std::size_t>(rejected->source_width),
                             static_cast<std::size_t>(rejected->source_height), 3));
  // The pattern destination and its snapshot are made in the default format, and only then is the
  // case's format set.
  TBitmap destination = PatternBitmap(factor * rejected->source_width + rejected->extra_width,
                                      factor * rejected->source_height + rejected->extra_height);
  const Picture before = PictureOf(destination);
  destination.SetPixelFormat(rejected->destination_format);

  char message[128];
  // Messages without %u ignore the extra factor argument. The longest message fits easily in 128
  // bytes.
  std::snprintf(message, sizeof message, rejected->message, routine->factor);
  // If nothing is thrown, the test fails. Any exception of another type propagates and also fails
  // it. Each catch checks both the expected class and the exact text.
  try {
    routine->expand(destination, source);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphicOperation& error) {
    EXPECT_EQ(rejected->error, Expected::ScanLineError) << error.what();
    EXPECT_STREQ(error.what(), message);
  } catch (const EInvalidArgument& error) {
    EXPECT_EQ(rejected->error, Expected::InvalidArgument) << error.what();
    EXPECT_STREQ(error.what(), message);
  }
  // The failure must leave the destination's pixels and its pixel format untouched.
  EXPECT_TRUE(SamePicture(before, PictureOf(destination)));
  EXPECT_EQ(destination.PixelFormat(), rejected->destination_format);
}

INSTANTIATE_TEST_SUITE_P(Cases, RejectedExpansion, ::testing::ValuesIn(RejectedRuns()),
                         [](const auto& info) {
                           return std::string(info.param.rejected->name) + "_" +
                                  info.param.routine->name;
                         });

// The 2 × 2 source is valid, and the destination has the right width of 2·factor but only one row
// where 2·factor are needed. The error must therefore come from the row access before any pixel is
// written.
TEST(RejectedExpansion, DestinationOneRowHighFailsAtItsSecondRow) {
  for (const auto& routine : AllExpansionRoutines()) {
    const TBitmap source = BitmapOf(RandomPicture(2, 2, 5));
    TBitmap destination = PatternBitmap(static_cast<int>(2 * routine.factor), 1);
    const Picture before = PictureOf(destination);
    EXPECT_THROW(routine.expand(destination, source), EInvalidGraphicOperation) << routine.name;
    EXPECT_TRUE(SamePicture(before, PictureOf(destination))) << routine.name;
  }
}

}  // namespace
