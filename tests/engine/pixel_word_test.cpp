#include <gtest/gtest.h>

#include "engine/expansion_unit.h"

TEST(PixelWord, UnpackSplitsChannelsAndIgnoresTopByte) {
  std::uint8_t red = 0, green = 0, blue = 0;
  UnpackRGB(red, green, blue, 0xA1B2C3D4u);
  EXPECT_EQ(red, 0xB2);
  EXPECT_EQ(green, 0xC3);
  EXPECT_EQ(blue, 0xD4);
}

TEST(PixelWord, PackBuildsWordWithTopByteZero) {
  PixelWord pixel = 0xFFFFFFFFu;
  PackRGB(pixel, 0xB2, 0xC3, 0xD4);
  EXPECT_EQ(pixel, 0x00B2C3D4u);
}

struct TwoFoldCellCase {
  const char* what;
  PixelWord current, right, below, below_right;
  PixelWord horizontal, vertical, four_pixel;
};

class TwoFoldCell : public ::testing::TestWithParam<TwoFoldCellCase> {};

TEST_P(TwoFoldCell, BlendsMeansDownForTwoAndUpForFour) {
  const TwoFoldCellCase& cell = GetParam();
  PixelWord block[3] = {};
  Cell2x(block, cell.current, cell.right, cell.below, cell.below_right);
  EXPECT_EQ(block[0], cell.horizontal);
  EXPECT_EQ(block[1], cell.vertical);
  EXPECT_EQ(block[2], cell.four_pixel);
  PixelWord mix = 0;
  HalfMix(mix, cell.current, cell.right);
  EXPECT_EQ(mix, cell.horizontal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoFoldCell,
    ::testing::Values(
        // Top bytes enter no blend; every blend has a top byte of 0.
        TwoFoldCellCase{"white", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu,
                        0x00FFFFFFu, 0x00FFFFFFu},
        // Sums of one: the two-pixel mean rounds 0.5 down, the four-pixel mean 0.25 up.
        TwoFoldCellCase{"round", 0x00000000u, 0x00010101u, 0x00000000u, 0x00000000u, 0x00000000u,
                        0x00000000u, 0x00010101u},
        // Channels stay apart: no carry from blue into green or green into red.
        TwoFoldCellCase{"channels", 0x00FF00FFu, 0x0000FF00u, 0x00FF00FFu, 0x0000FF00u, 0x007F7F7Fu,
                        0x00FF00FFu, 0x00808080u}),
    [](const auto& info) { return std::string(info.param.what); });
