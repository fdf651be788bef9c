// Built in the sanitizer build only: one pixel word read or written past the end of a
// bitmap's pixels stops the process with AddressSanitizer's report, however the block
// behind them was rounded up (64-byte lines on the heap, 2 MiB steps when mapped).

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <tuple>

#include "platform/bitmap/bitmap.h"

// For the cases' names in GoogleTest's messages, found beside the enum.
static void PrintTo(TRowOrder order, std::ostream* out) {
  *out << (order == TRowOrder::BottomUp ? "bottom-up" : "top-down");
}

namespace {

struct PictureSize {
  int width;
  int height;
  // The size the bitmap had first, whose block it keeps (0 × 0: none).
  int earlier_width = 0;
  int earlier_height = 0;
};

std::ostream& operator<<(std::ostream& out, const PictureSize& size) {
  out << size.width << " x " << size.height;
  if (size.earlier_width > 0)
    out << " in the block of " << size.earlier_width << " x " << size.earlier_height;
  return out;
}

// The slack past the pixels is poisoned; a block without any would end in the heap's redzone.
constexpr char kReport[] = "AddressSanitizer: (use-after-poison|heap-buffer-overflow)";

class PixelsOverrunDeathTest : public testing::TestWithParam<std::tuple<PictureSize, TRowOrder>> {};

TEST_P(PixelsOverrunDeathTest, OneWordPastThePixelsIsReported) {
  const auto [size, order] = GetParam();
  TBitmap bitmap(order);
  bitmap.SetPixelFormat(pf32bit);
  if (size.earlier_width > 0)
    bitmap.SetSize(size.earlier_width, size.earlier_height);
  bitmap.SetSize(size.width, size.height);
  // The row that ends the pixels in memory: the top one when stored bottom-up.
  const int last_row_in_memory = order == TRowOrder::BottomUp ? 0 : size.height - 1;
  volatile std::uint32_t* const past_end = bitmap.ScanLine(last_row_in_memory) + size.width;
  past_end[-1] = 0x12345678u;  // the last pixel itself is the picture's
  EXPECT_DEATH(*past_end = 0x12345678u, kReport);
  EXPECT_DEATH(static_cast<void>(*past_end), kReport);
}

// 12 bytes (4 past an 8-byte granule); 2.4 MB on the heap; 36 MB mapped; and a picture
// that shrank within its block.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PixelsOverrunDeathTest,
    testing::Combine(testing::Values(PictureSize{3, 1}, PictureSize{1000, 600},
                                     PictureSize{3000, 3000}, PictureSize{3, 1, 1000, 600}),
                     testing::Values(TRowOrder::BottomUp, TRowOrder::TopDown)));

}  // namespace
