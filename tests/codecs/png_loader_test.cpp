// PNG files of every colour type, bit depth, palette, transparency and interlacing, loaded
// and compared pixel for pixel with ImageMagick's decoding of the same files; damaged files
// end in one clear error that names libpng's reason and leave the bitmap as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "png_fixture_files.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// The reference decode is asked for this size for every fixture named below.
constexpr int kFixtureWidth = 13;
constexpr int kFixtureHeight = 11;

class PngFixture : public testing::TestWithParam<const char*> {};

TEST_P(PngFixture, LoadsAsImageMagickDecodesIt) {
  const Picture expected = ReferencePngDecode(GetParam(), kFixtureWidth, kFixtureHeight);
  // Each fixture is loaded into a bitmap of each row order; the load must keep that order, give
  // 32-bit pixels and match the reference either way.
  for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    TBitmap bitmap(order);
    ASSERT_TRUE(LoadPictureFile(bitmap, PngFixturePath(GetParam())));
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.RowOrder(), order);
    EXPECT_TRUE(SamePicture(expected, PictureOf(bitmap)));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PngFixture,
                         testing::Values("grey1", "grey2", "grey4", "grey8", "grey16",
                                         "grey16-trns", "grey-alpha8", "grey-alpha16", "rgb8",
                                         "rgb16", "rgb8-trns", "rgba8", "rgba16", "palette1",
                                         "palette2", "palette4", "palette8", "palette4-trns",
                                         "interlaced-rgb8", "interlaced-rgba16", "interlaced-grey2",
                                         "interlaced-palette4"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // Test names may hold only letters, digits and underscores, so
                           // "grey16-trns" becomes "grey16trns".
                           std::erase(name, '-');
                           return name;
                         });

// A bitmap that is already 500 × 2 must take the file's 13 × 11, not keep either old side.
TEST(PngLoad, ReplacesTheSizeOfAnEarlierPicture) {
  TBitmap bitmap;
  bitmap.SetSize(500, 2);
  LoadPngFile(bitmap, PngFixturePath("rgb8"));
  EXPECT_EQ(bitmap.Width(), kFixtureWidth);
  EXPECT_EQ(bitmap.Height(), kFixtureHeight);
}

// --- Damaged files --------------------------------------------------------------------------

std::vector<std::uint8_t> Edited(std::vector<std::uint8_t> png, std::size_t at, int delta) {
  // at() throws for an offset past the end. The byte wraps modulo 256, so adding 1 to 0xFF gives
  // 0, which still breaks a CRC.
  png.at(at) = static_cast<std::uint8_t>(png.at(at) + delta);
  return png;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> png, std::size_t length) {
  png.resize(length);
  return png;
}

// 2 × 2 RGB rows: filter byte and six samples each.
std::vector<std::uint8_t> TwoRows(std::uint8_t filter = 0) {
  // Each row starts with its filter byte, followed by two 8-bit RGB pixels. Only the first row
  // takes `filter`, and the second always uses filter 0.
  return {filter, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12};
}

struct DamagedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* reason;  // libpng's text, or the reader's own for a file that ends early
};

std::vector<DamagedCase> DamagedCases() {
  const std::vector<std::uint8_t> good = MakePng(2, 2, 8, 2, TwoRows());
  const std::size_t idat = FindChunk(good, "IDAT");
  const std::size_t iend = FindChunk(good, "IEND");
  // Good is 2 × 2, 8-bit, colour type 2. Cutting at 20 keeps the 8-byte signature, IHDR's length
  // and type, and 4 bytes of its data. Offset 8 + 8 + 13 is the first byte of IHDR's CRC, after
  // its 13 data bytes. The byte just before IEND is the last byte of the IDAT chunk's CRC. Depth 3
  // fits no colour type, and type 3 needs a PLTE chunk.
  return {
      {"Text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "Not a PNG file"},
      {"Empty", {}, "the file ends before the picture does"},
      {"SignatureOnly", Cut(good, 8), "the file ends before the picture does"},
      {"CutInTheHeader", Cut(good, 20), "the file ends before the picture does"},
      {"CutInTheImageData", Cut(good, idat + 12), "the file ends before the picture does"},
      {"ImageDataCrc", Edited(good, iend - 1, 1), "IDAT: CRC error"},
      {"HeaderCrc", Edited(good, 8 + 8 + 13, 1), "IHDR: CRC error"},
      {"ZeroWidth", MakePng(0, 2, 8, 2, TwoRows()), "Invalid IHDR data"},
      {"BitDepthOfNoColourType", MakePng(2, 2, 3, 2, TwoRows()), "Invalid IHDR data"},
      {"UnknownFilter", MakePng(2, 2, 8, 2, TwoRows(7)), "bad adaptive filter value"},
      {"TooLittleImageData", MakePng(2, 2, 8, 2, {0, 1, 2, 3}), "Not enough image data"},
      {"PaletteWithoutPlte", MakePng(2, 2, 8, 3, {0, 0, 0, 0, 0, 0}), "Missing PLTE"},
  };
}

TEST(PngLoad, DamagedFileFailsWithLibpngsReasonAndChangesNothing) {
  ScratchFolder folder;
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    TBitmap bitmap;
    // The known size and pixel let each failure be checked to have left the bitmap untouched.
    bitmap.SetSize(3, 1);
    bitmap.SetPixel(0, 0, 0x123456);
    try {
      LoadPictureFile(bitmap, folder.Write(std::string(c.name) + ".png", c.bytes));
      // Reaching here means the load returned. An exception of another type escapes the try and
      // fails the test.
      ADD_FAILURE() << "loaded";
    } catch (const EPNG& error) {
      // An rfind at position 0 tests for a prefix, so the message must start with "PNG error: ".
      EXPECT_EQ(std::string(error.what()).rfind("PNG error: ", 0), 0u) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x123456u);
  }
}

// The picture is complete with its last row: what would follow it is not read.
TEST(PngLoad, FileThatEndsAfterTheLastRowLoads) {
  ScratchFolder folder;
  const std::vector<std::uint8_t> good = MakePng(2, 2, 8, 2, TwoRows());
  TBitmap bitmap(TRowOrder::TopDown);
  // Cutting at IEND's offset keeps everything up to and including the IDAT chunk. The top-down
  // bitmap then reads back samples 1, 2, 3 as 0x010203 in its first pixel.
  LoadPictureFile(bitmap, folder.Write("no-end.png", Cut(good, FindChunk(good, "IEND"))));
  EXPECT_EQ(PictureOf(bitmap), Picture({{0x010203, 0x040506}, {0x070809, 0x0A0B0C}}));
}

TEST(PngLoad, MissingFileIsTheOpenError) {
  ScratchFolder folder;
  TBitmap bitmap;
  // A missing file fails opening with EFOpenError, not as a PNG error.
  EXPECT_THROW(LoadPngFile(bitmap, folder.File("gone.png")), EFOpenError);
}

TEST(PngLoad, SizeBeyondWhatTheBitmapMayAllocateIsOutOfMemoryBeforeAnyDecoding) {
  ScratchFolder folder;
  TBitmap bitmap;
  // These are sides of 2³¹ − 1 at 16 bits per channel. The second file pairs one such side with
  // 4096 rows. Each is given a single byte of image data.
  const std::uint32_t side = 0x7FFFFFFF;  // the largest PNG allows, 16-bit RGBA at that
  for (const int colour_type : {2, 6}) {
    EXPECT_THROW(
        LoadPngFile(bitmap, folder.Write("huge.png", MakePng(side, side, 16, colour_type, {0}))),
        EOutOfMemory);
    EXPECT_THROW(
        LoadPngFile(bitmap, folder.Write("wide.png", MakePng(side, 4096, 16, colour_type, {0}))),
        EOutOfMemory);
  }
  // Neither refused load gave the bitmap a size.
  EXPECT_EQ(bitmap.Width(), 0);
}

}  // namespace
