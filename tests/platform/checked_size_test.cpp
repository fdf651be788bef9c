// The checked size arithmetic at the edges of size_t, and that a size past them allocates
// nothing: no wrapped-around small block is handed out in its place.
#include "platform/core/checked_size.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_memory.h"
#include "platform/core/exception.h"

namespace {

constexpr std::size_t kMax = SIZE_MAX;
constexpr std::size_t k2To32 = std::size_t{1} << 32;

struct ArithmeticCase {
  std::size_t a, b;
  std::optional<std::size_t> result;  // none: EOutOfMemory
};

void PrintTo(const ArithmeticCase& c, std::ostream* out) {
  *out << c.a << ", " << c.b;
}

class CheckedMulCase : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(CheckedMulCase, GivesTheProductOrOutOfMemory) {
  const ArithmeticCase c = GetParam();
  if (c.result) {
    EXPECT_EQ(CheckedMul(c.a, c.b), *c.result);
    EXPECT_EQ(CheckedMul(c.b, c.a), *c.result);
  } else {
    EXPECT_THROW(CheckedMul(c.a, c.b), EOutOfMemory);
    EXPECT_THROW(CheckedMul(c.b, c.a), EOutOfMemory);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, CheckedMulCase,
                         testing::Values(ArithmeticCase{0, kMax, 0}, ArithmeticCase{1, kMax, kMax},
                                         ArithmeticCase{2, kMax / 2, kMax - 1},
                                         ArithmeticCase{2, kMax / 2 + 1, {}},
                                         ArithmeticCase{k2To32 - 1, k2To32 + 1, kMax},
                                         ArithmeticCase{k2To32, k2To32 - 1, kMax - k2To32 + 1},
                                         ArithmeticCase{k2To32, k2To32, {}},
                                         ArithmeticCase{kMax, kMax, {}}));

class CheckedAddCase : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(CheckedAddCase, GivesTheSumOrOutOfMemory) {
  const ArithmeticCase c = GetParam();
  if (c.result) {
    EXPECT_EQ(CheckedAdd(c.a, c.b), *c.result);
    EXPECT_EQ(CheckedAdd(c.b, c.a), *c.result);
  } else {
    EXPECT_THROW(CheckedAdd(c.a, c.b), EOutOfMemory);
    EXPECT_THROW(CheckedAdd(c.b, c.a), EOutOfMemory);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, CheckedAddCase,
                         testing::Values(ArithmeticCase{0, 0, 0}, ArithmeticCase{kMax, 0, kMax},
                                         ArithmeticCase{kMax, 1, {}},
                                         ArithmeticCase{kMax / 2, kMax / 2 + 1, kMax},
                                         ArithmeticCase{kMax / 2 + 1, kMax / 2 + 1, {}},
                                         ArithmeticCase{kMax, kMax, {}}));

TEST(CheckedSize, PixelBytesOverflowInEitherProduct) {
  EXPECT_EQ(CheckedPixelBytes(k2To32 - 1, k2To32 / 4), (k2To32 - 1) * k2To32);
  EXPECT_THROW(CheckedPixelBytes(k2To32, k2To32), EOutOfMemory);      // width × height
  EXPECT_THROW(CheckedPixelBytes(k2To32, k2To32 / 4), EOutOfMemory);  // × 4
}

TEST(CheckedSize, ScaledSideBeyondIntIsOutOfMemory) {
  EXPECT_EQ(CheckedScaledSide(21845, 3), 65535);
  EXPECT_EQ(CheckedScaledSide(1073741823, 2), 2147483646);
  EXPECT_THROW(CheckedScaledSide(1073741824, 2), EOutOfMemory);
  EXPECT_THROW(CheckedScaledSide(715827883, 3), EOutOfMemory);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own heap, which the C library's figures do not show.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the process's heap hands out at the moment.
std::size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The process's mapped address space, in KiB. Its first call leaves some heap in use.
std::size_t MappedKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  std::size_t kib = 0;
  char line[256];
  while (status && std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmSize: %zu kB", &kib) == 1)
      break;
  }
  if (status)
    std::fclose(status);
  return kib;
}

TEST(CheckedSize, PixelMemoryPastSizeTAllocatesNothing) {
  EXPECT_THROW(PixelMemory{kMax}, EOutOfMemory);  // once, so that throwing itself is set up
  const std::size_t mapped = MappedKiB(), heap = HeapBytesInUse();  // in this order
  for (const std::size_t bytes : {kMax, kMax - 63, kMax - (std::size_t{2} << 20)})
    EXPECT_THROW(PixelMemory{bytes}, EOutOfMemory) << bytes;
  EXPECT_EQ(HeapBytesInUse(), heap);
  EXPECT_EQ(MappedKiB(), mapped);
}

TEST(CheckedSize, BitmapTooLargeToHoldKeepsItsPicturesAndAllocatesNothing) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(3, 2);
  bitmap.SetPixel(2, 1, 0x12345678u);
  const std::uint32_t* pixels = bitmap.ScanLine(0);
  EXPECT_THROW(bitmap.SetSize(INT_MAX, INT_MAX), EOutOfMemory);
  const std::size_t mapped = MappedKiB(), heap = HeapBytesInUse();  // in this order
  for (const auto& [width, height] :
       {std::pair{INT_MAX, INT_MAX}, std::pair{INT_MAX, 3}, std::pair{65536, 65536}}) {
    EXPECT_THROW(bitmap.SetSize(width, height), EOutOfMemory) << width << " x " << height;
  }
  EXPECT_EQ(HeapBytesInUse(), heap);
  EXPECT_EQ(MappedKiB(), mapped);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.ScanLine(0), pixels);
  EXPECT_EQ(bitmap.Pixel(2, 1), 0x12345678u);
}

}  // namespace
