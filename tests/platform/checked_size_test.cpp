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

using Operation = std::size_t (*)(std::size_t, std::size_t);

struct ArithmeticCase {
  const char* operation;
  Operation checked;
  std::size_t a, b;
  std::optional<std::size_t> result;  // none: EOutOfMemory
};

void PrintTo(const ArithmeticCase& c, std::ostream* out) {
  *out << c.operation << "(" << c.a << ", " << c.b << ")";
}

ArithmeticCase Mul(std::size_t a, std::size_t b, std::optional<std::size_t> product) {
  return {"CheckedMul", CheckedMul, a, b, product};
}
ArithmeticCase Add(std::size_t a, std::size_t b, std::optional<std::size_t> sum) {
  return {"CheckedAdd", CheckedAdd, a, b, sum};
}

class CheckedArithmetic : public testing::TestWithParam<ArithmeticCase> {};

// Either order of the operands, since callers put the larger one either side.
TEST_P(CheckedArithmetic, GivesTheResultOrOutOfMemory) {
  const ArithmeticCase c = GetParam();
  if (c.result) {
    EXPECT_EQ(c.checked(c.a, c.b), *c.result);
    EXPECT_EQ(c.checked(c.b, c.a), *c.result);
  } else {
    EXPECT_THROW(c.checked(c.a, c.b), EOutOfMemory);
    EXPECT_THROW(c.checked(c.b, c.a), EOutOfMemory);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, CheckedArithmetic,
                         testing::Values(Mul(0, kMax, 0), Mul(1, kMax, kMax),
                                         Mul(2, kMax / 2, kMax - 1), Mul(2, kMax / 2 + 1, {}),
                                         Mul(k2To32 - 1, k2To32 + 1, kMax),
                                         Mul(k2To32, k2To32 - 1, kMax - k2To32 + 1),
                                         Mul(k2To32, k2To32, {}), Mul(kMax, kMax, {}), Add(0, 0, 0),
                                         Add(kMax, 0, kMax), Add(kMax, 1, {}),
                                         Add(kMax / 2, kMax / 2 + 1, kMax),
                                         Add(kMax / 2 + 1, kMax / 2 + 1, {}), Add(kMax, kMax, {})));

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
