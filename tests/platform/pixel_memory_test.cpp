#include "platform/bitmap/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Sizes on both sides of the heap and the mapped paths and of the cache-line rounding.
constexpr std::size_t kMiB = std::size_t{1} << 20;
class PixelMemoryOfSize : public testing::TestWithParam<std::size_t> {};

bool AllZero(const void* block, std::size_t bytes) {
  const auto* byte = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (byte[i] != 0)
      return false;
  }
  return true;
}

TEST_P(PixelMemoryOfSize, IsZeroedOnACacheLineAndAtLeastAsLargeAsAsked) {
  const std::size_t bytes = GetParam();
  const PixelMemory memory(bytes);
  ASSERT_NE(memory.data(), nullptr);
  EXPECT_GE(memory.size(), bytes);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.data()) % 64, 0u);
  EXPECT_TRUE(AllZero(memory.data(), memory.size()));
}

TEST_P(PixelMemoryOfSize, ZeroClearsTheFirstBytesAndNoMore) {
  const std::size_t bytes = GetParam();
  PixelMemory memory(bytes);
  std::memset(memory.data(), 0xA5, memory.size());
  const std::size_t cleared = bytes - bytes / 3;  // rarely a whole number of lines
  memory.Zero(cleared);
  EXPECT_TRUE(AllZero(memory.data(), cleared));
  const auto* byte = static_cast<const unsigned char*>(memory.data());
  for (std::size_t i = cleared; i < memory.size(); ++i)
    ASSERT_EQ(byte[i], 0xA5) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelMemoryOfSize,
                         testing::Values(1, 63, 64, 65, 4097, 32 * kMiB - 1, 32 * kMiB,
                                         34 * kMiB + 3));

TEST(PixelMemory, NothingAskedGivesNoBlock) {
  PixelMemory memory(0);
  EXPECT_EQ(memory.data(), nullptr);
  EXPECT_EQ(memory.size(), 0u);
  memory.Zero(0);
}

}  // namespace
