#include "platform/bitmap/pixel_memory.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Sizes on both sides of the heap and the mapped paths (of both kinds of block) and of the
// cache-line rounding.
constexpr std::size_t kMiB = std::size_t{1} << 20;
class PixelMemoryOfSize : public testing::TestWithParam<std::tuple<std::size_t, PixelPages>> {
 protected:
  std::size_t Bytes() const { return std::get<0>(GetParam()); }
  PixelPages Pages() const { return std::get<1>(GetParam()); }
};

bool AllZero(const void* block, std::size_t bytes) {
  const auto* byte = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (byte[i] != 0)
      return false;
  }
  return true;
}

// The whole block, to look at past the bytes asked for, which the sanitizer build otherwise
// keeps unaddressable.
void* WholeBlock(const PixelMemory& memory) {
  ASAN_UNPOISON_MEMORY_REGION(memory.data(), memory.size());
  return memory.data();
}

TEST_P(PixelMemoryOfSize, IsZeroedOnACacheLineAndAtLeastAsLargeAsAsked) {
  const std::size_t bytes = Bytes();
  const PixelMemory memory(bytes, Pages());
  ASSERT_NE(WholeBlock(memory), nullptr);
  EXPECT_GE(memory.size(), bytes);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.data()) % 64, 0u);
  EXPECT_TRUE(AllZero(memory.data(), memory.size()));
}

TEST_P(PixelMemoryOfSize, ZeroClearsTheFirstBytesAndNoMore) {
  const std::size_t bytes = Bytes();
  PixelMemory memory(bytes, Pages());
  std::memset(WholeBlock(memory), 0xA5, memory.size());
  const std::size_t cleared = bytes - bytes / 3;  // rarely a whole number of lines
  memory.Zero(cleared);
  EXPECT_TRUE(AllZero(WholeBlock(memory), cleared));
  const auto* byte = static_cast<const unsigned char*>(memory.data());
  for (std::size_t i = cleared; i < memory.size(); ++i)
    ASSERT_EQ(byte[i], 0xA5) << "byte " << i;
}

#if __has_feature(address_sanitizer) || defined(__SANITIZE_ADDRESS__)
// Whether the block was rounded up to lines or huge pages, or (at 64 bytes and 32 MiB) not at
// all, the sanitizer reports the first byte past those asked for, after Zero too.
TEST_P(PixelMemoryOfSize, OnlyTheBytesAskedForAreAddressable) {
  const std::size_t bytes = Bytes();
  PixelMemory memory(bytes, Pages());
  const auto* byte = static_cast<const unsigned char*>(memory.data());
  EXPECT_EQ(__asan_region_is_poisoned(memory.data(), bytes), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(byte + bytes));
  const std::size_t fewer = bytes - bytes / 3;
  memory.Zero(fewer);
  EXPECT_EQ(__asan_region_is_poisoned(memory.data(), fewer), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(byte + fewer));
  memory.Zero(memory.size());
  EXPECT_EQ(__asan_region_is_poisoned(memory.data(), memory.size()), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(byte + memory.size()));
}
#endif

INSTANTIATE_TEST_SUITE_P(
    Sizes, PixelMemoryOfSize,
    testing::Combine(testing::Values(1, 63, 64, 65, 4097, 2 * kMiB - 1, 2 * kMiB, 32 * kMiB - 1,
                                     32 * kMiB, 34 * kMiB + 3),
                     testing::Values(PixelPages::OnFirstTouch, PixelPages::AtOnce)));

// Bytes of the block's pages that are resident, as the system says.
std::size_t ResidentBytes(const PixelMemory& memory) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t pages = (memory.size() + page - 1) / page;
  std::vector<unsigned char> flags(pages);
  if (mincore(memory.data(), memory.size(), flags.data()) != 0)
    return ~std::size_t{0};
  std::size_t resident = 0;
  for (const unsigned char flag : flags)
    resident += (flag & 1) * page;
  return resident;
}

// A picture being read commits its rows as they are written: a header's claim of 256 MiB
// whose data end after 1 MiB costs about 1 MiB (a huge page at most beyond it), also after the
// block is reused for a new picture.
TEST(PixelMemory, OnFirstTouchCommitsOnlyWhatIsWritten) {
  PixelMemory memory(256 * kMiB, PixelPages::OnFirstTouch);
  EXPECT_LE(ResidentBytes(memory), 2 * kMiB);
  std::memset(memory.data(), 0x5A, kMiB);
  EXPECT_GE(ResidentBytes(memory), kMiB);
  EXPECT_LE(ResidentBytes(memory), 4 * kMiB);
  memory.Zero(128 * kMiB);
  EXPECT_LE(ResidentBytes(memory), 2 * kMiB);
}

// A result is resident before the timed pass writes it.
TEST(PixelMemory, AtOnceIsResidentWhenHandedOut) {
  const PixelMemory memory(64 * kMiB, PixelPages::AtOnce);
  EXPECT_GE(ResidentBytes(memory), memory.size());
}

TEST(PixelMemory, NothingAskedGivesNoBlock) {
  PixelMemory memory(0);
  EXPECT_EQ(memory.data(), nullptr);
  EXPECT_EQ(memory.size(), 0u);
  memory.Zero(0);
}

}  // namespace
