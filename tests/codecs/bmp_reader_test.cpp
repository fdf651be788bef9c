// Every BMP variant the reader takes, each from a small file built in the test.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/codecs/picture_files.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Colours as 0xRRGGBB words, the form in which expected pictures are written.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080;

// One accepted file, the pixel format the bitmap must report after loading, and the decoded
// picture.
struct VariantCase {
  const char* name;
  BmpBuilder file;
  TPixelFormat format;
  Picture expected;  // top row first
};

// A palette file whose colours-used field equals the palette's length. Callers override that field
// when a case needs a mismatch.
BmpBuilder Indexed(std::uint16_t bits, int width, int height, std::vector<std::uint32_t> palette,
                   std::vector<std::uint8_t> pixels) {
  BmpBuilder file;
  file.bits_per_pixel = bits;
  file.width = width;
  file.height = height;
  file.colors_used = static_cast<std::uint32_t>(palette.size());
  file.palette = std::move(palette);
  file.pixels = std::move(pixels);
  return file;
}

// Switches to the 12-byte core header, whose table entries are 3 bytes each, and clears
// colours-used.
BmpBuilder Core(BmpBuilder file) {
  file.header_bytes = 12;
  file.colors_used = 0;
  return file;
}

BmpBuilder WithColorsUsed(BmpBuilder file, std::uint32_t used) {
  file.colors_used = used;
  return file;
}

// Compression 3 with explicit red, green and blue masks. A 40-byte header stores the masks after
// itself, while a 108-byte header holds them inside.
BmpBuilder BitFields(std::uint16_t bits, int width, int height, std::array<std::uint32_t, 3> masks,
                     std::vector<std::uint8_t> pixels, std::uint32_t header_bytes = 40) {
  BmpBuilder file;
  file.header_bytes = header_bytes;
  file.bits_per_pixel = bits;
  file.compression = 3;
  file.width = width;
  file.height = height;
  file.masks = masks;
  file.pixels = std::move(pixels);
  return file;
}

BmpBuilder Direct(std::uint16_t bits, int width, int height, std::vector<std::uint8_t> pixels) {
  BmpBuilder file;
  file.bits_per_pixel = bits;
  file.width = width;
  file.height = height;
  file.pixels = std::move(pixels);
  return file;
}

// Compression 1 means 8 bits per pixel and 2 means 4. Here `data` is the coded stream, not padded
// rows.
BmpBuilder RunLength(std::uint32_t compression, int width, int height,
                     std::vector<std::uint32_t> palette, std::vector<std::uint8_t> data) {
  BmpBuilder file =
      Indexed(compression == 1 ? 8 : 4, width, height, std::move(palette), std::move(data));
  file.compression = compression;
  return file;
}

BmpBuilder ImageSize(BmpBuilder file, std::uint32_t size) {
  file.image_size = size;
  return file;
}

// Filler bytes between the header and the pixels, so the reader must find the pixels at their
// stated offset.
BmpBuilder Gap(BmpBuilder file, std::size_t bytes) {
  file.gap.assign(bytes, 0xEE);
  return file;
}

BmpBuilder WithPalette(BmpBuilder file, std::vector<std::uint32_t> palette) {
  file.palette = std::move(palette);
  return file;
}

// Grey ramp: entry i is i × 0x010101, e.g. entry 128 is 0x808080 and entry 255 is 0xFFFFFF.
std::vector<std::uint32_t> Ramp(int entries) {
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < entries; ++i)
    palette.push_back(static_cast<std::uint32_t>(i) * 0x010101);
  return palette;
}

// Stored rows run bottom-up when the height is positive. For example, in the first case the stored
// row {0b10000000, 0b01000000} gives bits 1,0,0,0,0,0,0,0,0,1 and becomes the bottom row, white at
// both ends. The tenth pixel comes from the second byte's second-highest bit. In the 4-bit case,
// 0x2F gives indices 2 and 15, and 15 lies beyond the 3-entry table, so it turns black.
const VariantCase kVariants[] = {
    {"OneBitTenWideCrossesBytes",
     Indexed(1, 10, 2, {0, kWhite},
             PaddedRows({{0b10000000, 0b01000000}, {0b01010101, 0b11000000}})),
     pf1bit,
     {{0, kWhite, 0, kWhite, 0, kWhite, 0, kWhite, kWhite, kWhite},
      {kWhite, 0, 0, 0, 0, 0, 0, 0, 0, kWhite}}},
    {"OneBitCoreHeaderThreeByteEntries",
     Core(Indexed(1, 3, 1, {kRed, kGreen}, PaddedRows({{0b01000000}}))),
     pf1bit,
     {{kRed, kGreen, kRed}}},
    {"FourBitColorsUsedIndexBeyondTableIsBlack",
     WithColorsUsed(Indexed(4, 4, 1, {kRed, kGreen, kBlue}, PaddedRows({{0x01, 0x2F}})), 3),
     pf4bit,
     {{kRed, kGreen, kBlue, 0}}},
    {"EightBitFullTableTopDown",
     [] {
       // A height of −2 stores the top row first, so {0, 1, 255} is the top row.
       BmpBuilder file = Indexed(8, 3, -2, Ramp(256), PaddedRows({{0, 1, 255}, {128, 2, 3}}));
       return file;
     }(),
     pf8bit,
     {{0, 0x010101, kWhite}, {kGrey, 0x020202, 0x030303}}},
    {"EightBitCoreHeader",
     Core(Indexed(8, 2, 2, Ramp(256), PaddedRows({{5, 6}, {7, 8}}))),
     pf8bit,
     {{0x070707, 0x080808}, {0x050505, 0x060606}}},
    {"EightBitTableLongerThan256Entries",
     WithColorsUsed(Indexed(8, 2, 1, Ramp(300), PaddedRows({{255, 1}})), 300),
     pf8bit,
     {{kWhite, 0x010101}}},
    {"TwentyFourBitsWithRowPadding",
     Direct(24, 3, 2,
            PaddedRows({{0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})),
     pf24bit,
     {{0x030201, 0x060504, 0x090807}, {kBlue, kGreen, kRed}}},
    {"TwentyFourBitsWithUnusedColorTable",
     WithColorsUsed(WithPalette(Direct(24, 1, 1, PaddedRows({{1, 2, 3}})), {kRed, kGreen}), 2),
     pf24bit,
     {{0x030201}}},
    {"SixteenBitsDefaultFiveFiveFiveWidenedByReplication",
     // 0x7FFF white, 0x4210 = 1 0000 1 0000 1 0000 gives 0x84 per channel; the top bit is no
     // colour.
     Direct(16, 3, 1, PaddedRows({{0xFF, 0x7F, 0x10, 0x42, 0x00, 0xFC}})),
     pf15bit,
     {{kWhite, 0x848484, kRed}}},
    {"SixteenBitsFiveSixFive",
     BitFields(16, 3, 1, {0xF800, 0x07E0, 0x001F},
               PaddedRows({{0xFF, 0xFF, 0xE0, 0x07, 0x20, 0x00}})),
     pf16bit,
     {{kWhite, kGreen, 0x000400}}},
    {"SixteenBitsFourFourFourFour",
     BitFields(16, 2, 1, {0x0F00, 0x00F0, 0x000F}, PaddedRows({{0x8F, 0xF1, 0x00, 0x0F}})),
     pfCustom,
     {{0x1188FF, 0xFF0000}}},
    {"ThirtyTwoBitsWithoutMasksKeepTheTopByte",
     Direct(32, 2, 1, {0x01, 0x02, 0x03, 0xA4, 0xFF, 0xFF, 0xFF, 0x00}),
     pf32bit,
     {{0xA4030201, kWhite}}},
    {"ThirtyTwoBitsMasksInUnusualOrderGiveTopByteZero",
     BitFields(32, 2, 1, {0x0000FF00, 0xFF000000, 0x00FF0000},
               {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0xFF}),
     pfCustom,
     {{0x224433, kGreen}}},
    {"ThirtyTwoBitsMasksInsideVersionFourHeader",
     BitFields(32, 1, 1, {0x00FF0000, 0x0000FF00, 0x000000FF}, {0x01, 0x02, 0x03, 0xEE}, 108),
     pfCustom,
     {{0x030201}}},
    {"ThirtyTwoBitsChannelsWiderThanEightBitsKeepTheirTop",
     // 10-10-10: red 0x3FF, green 0x200, blue 0x0FF.
     BitFields(32, 1, 1, {0x3FF00000, 0x000FFC00, 0x000003FF}, {0xFF, 0x00, 0xF8, 0x3F}),
     pfCustom,
     {{0xFF803F}}},
    {"ZeroAndOverlappingMasks",
     BitFields(32, 1, 1, {0x00000000, 0x0000FF00, 0x0000FFFF}, {0x34, 0x12, 0, 0}),
     pfCustom,
     {{0x001212}}},
    {"ImageSizeFieldShorterThanTheRows",
     ImageSize(Direct(24, 1, 3, PaddedRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})), 8),
     pf24bit,
     {{0}, {0x060504}, {0x030201}}},
    {"LastRowWithoutItsPadding",
     Direct(24, 2, 2, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12}),
     pf24bit,
     {{0x090807, 0x0C0B0A}, {0x030201, 0x060504}}},
    {"PixelDataAfterAGap",
     Gap(Indexed(8, 1, 1, {kRed, kGreen}, PaddedRows({{1}})), 10),
     pf8bit,
     {{kGreen}}},
    {"RunLength8RunsLiteralsEndOfLineDeltaEndOfPicture",
     // Bottom row: 2 × red, literal (green, blue, red) padded; end of line. Next row: delta
     // (1, 1) to the top row, 1 × blue; end of picture. Pixels never reached stay 0.
     RunLength(1, 5, 3, {kRed, kGreen, kBlue},
               {2, 0, 0, 3, 1, 2, 0, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1}),
     pf8bit,
     {{0, kBlue, 0, 0, 0}, {0, 0, 0, 0, 0}, {kRed, kRed, kGreen, kBlue, kRed}}},
    {"RunLength4AlternatingNibblesAndOddLiteral",
     RunLength(2, 5, 2, {kRed, kGreen, kBlue}, {5, 0x01, 0, 0, 0, 3, 0x21, 0x00, 0, 1}),
     pf4bit,
     {{kBlue, kGreen, kRed, 0, 0}, {kRed, kGreen, kRed, kGreen, kRed}}},
    {"RunLengthRunsPastTheRowAreDropped",
     RunLength(1, 2, 2, {kRed, kGreen}, {200, 1, 0, 0, 1, 0, 0, 1}),
     pf8bit,
     {{kRed, 0}, {kGreen, kGreen}}},
    {"RunLengthDeltaBeyondThePictureEndsIt",
     RunLength(1, 2, 2, {kRed, kGreen}, {1, 1, 0, 2, 250, 250, 2, 0, 0, 1}),
     pf8bit,
     {{0, 0}, {kGreen, 0}}},
    {"RunLengthDataEndingWithoutEndMark",
     RunLength(1, 3, 1, {kRed, kGreen}, {0, 5, 1, 1}),
     pf8bit,
     {{kGreen, kGreen, 0}}},
    {"WidthZeroIsAnEmptyPicture", Direct(24, 0, 0, {}), pf24bit, {}},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const VariantCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpVariant : public testing::TestWithParam<VariantCase> {};

// Each file is loaded into bitmaps of both row orders. The bitmap keeps its own order, and the
// picture, compared top row first, must come out the same either way.
TEST_P(BmpVariant, DecodesToTheExpectedPicture) {
  const VariantCase& variant = GetParam();
  ScratchFolder folder;
  for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    TBitmap bitmap(order);
    LoadBmpFile(bitmap, folder.Write("variant.bmp", variant.file.Bytes()));
    EXPECT_EQ(bitmap.RowOrder(), order);
    EXPECT_EQ(bitmap.PixelFormat(), variant.format);
    EXPECT_EQ(PictureOf(bitmap), variant.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, BmpVariant, testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The pattern's colours in 24-bit rows, stored bottom-up.
BmpBuilder PatternFile(int width, int height) {
  // Stored row 0 is the bottom row, hence y = height − 1 − stored_row. Only the word's low three
  // bytes (blue, green, red) are stored, so a pattern's top byte never reaches the file.
  BmpBuilder file = Direct(24, width, height, {});
  std::vector<std::vector<std::uint8_t>> rows(height);
  for (int stored_row = 0; stored_row < height; ++stored_row) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = PatternWord(x, height - 1 - stored_row);
      for (int shift : {0, 8, 16})
        rows[stored_row].push_back(static_cast<std::uint8_t>(word >> shift));
    }
  }
  file.pixels = PaddedRows(rows);
  return file;
}

TEST(BmpReader, RowsAreReadInBatchesOfAnySize) {
  ScratchFolder folder;
  // Many rows per read, and rows longer than one read.
  for (const auto& [width, height] : {std::pair{1001, 700}, std::pair{400001, 3}}) {
    TBitmap bitmap;
    LoadBmpFile(bitmap, folder.Write("big.bmp", PatternFile(width, height).Bytes()));
    ASSERT_EQ(bitmap.Width(), width);
    for (int y = 0; y < height; ++y) {
      for (int x : {0, 1, width / 2, width - 1}) {
        // Masked with kColourBits because a 24-bit file cannot hold the pattern's top byte.
        // Checking the first, second, middle and last columns catches rows that are shifted or cut
        // short.
        ASSERT_EQ(bitmap.Pixel(x, y), PatternWord(x, y) & kColourBits) << x << ", " << y;
      }
    }
  }
}

// 5-6-5 pixels widened by repeating their top bits, computed here on its own.
std::uint32_t Widened565(std::uint32_t value) {
  // Each channel is widened to 8 bits by appending its own top bits. For example, 0xFFFF gives r =
  // 31 and 31 << 3 | 31 >> 2 = 255, while green 1 gives 1 << 2 | 1 >> 4 = 4.
  const std::uint32_t r = value >> 11, g = (value >> 5) & 0x3F, b = value & 0x1F;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Every 16-bit value once, in rows of 256 pixels, top-down: in one picture with more pixels
// than there are values (the reader looks them up in a table) and in one row at a time (it
// widens each pixel itself); both give the same words.
TEST(BmpReader, SixteenBitPicturesOfAnySizeWidenAlike) {
  ScratchFolder folder;
  // With 257 rows, the first-row loop runs once and row 256 repeats row 0's values, giving 65792
  // pixels. With 1 row, it runs 256 times, one row of 256 values each.
  for (const int rows : {257, 1}) {
    for (int first_row = 0; first_row < 256; first_row += rows) {
      std::vector<std::uint8_t> data;
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 256; ++x) {
          const int value = ((first_row + y) % 256) * 256 + x;
          data.push_back(static_cast<std::uint8_t>(value));
          data.push_back(static_cast<std::uint8_t>(value >> 8));
        }
      }
      // A negative height stores rows top-down, so y in the file matches y in the bitmap.
      const BmpBuilder file = BitFields(16, 256, -rows, {0xF800, 0x07E0, 0x001F}, data);
      TBitmap bitmap;
      LoadBmpFile(bitmap, folder.Write("all-values.bmp", file.Bytes()));
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 256; ++x) {
          const std::uint32_t value = static_cast<std::uint32_t>(((first_row + y) % 256) * 256 + x);
          ASSERT_EQ(bitmap.Pixel(x, y), Widened565(value)) << rows << " rows, value " << value;
        }
      }
    }
  }
}

TEST(BmpReader, ReadsFromAPipeToo) {
  ScratchFolder folder;
  // A named pipe cannot seek, so the reader must take the bytes strictly in order.
  const std::string pipe = folder.File("pipe.bmp");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto bytes = PatternFile(300, 200).Bytes();
  ::signal(SIGPIPE, SIG_IGN);  // a reader that stops early must fail the test, not kill it
  // Opening the pipe for writing blocks until the reader opens it, so the write happens in its own
  // thread while the main thread loads.
  std::thread writer([&] {
    std::ofstream out(pipe, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  });
  TBitmap bitmap;
  LoadBmpFile(bitmap, pipe);
  // Joined after loading; if the reader closed early, the write fails instead of raising SIGPIPE.
  writer.join();
  ASSERT_EQ(bitmap.Width(), 300);
  ASSERT_EQ(bitmap.Height(), 200);
  EXPECT_EQ(bitmap.Pixel(299, 0), PatternWord(299, 0) & kColourBits);
}

}  // namespace
