// The JPEG loader against libjpeg's own BGRX decode and against solid colours, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "jpeg_fixtures.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/jpeg_maker.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// One named parameter for JpegColourDecode; the name becomes the generated test name and, through
// PrintTo, the failure label.
struct DecodeCase {
  const char* name;
  JpegSpec spec;
};

// Unless given, the picture is a 37 by 23 baseline JPEG; any other JpegSpec fields keep their
// defaults.
JpegSpec Spec(JpegKind kind, bool progressive = false, int width = 37, int height = 23) {
  JpegSpec spec;
  spec.kind = kind;
  spec.progressive = progressive;
  spec.width = width;
  spec.height = height;
  return spec;
}

const DecodeCase kColourDecodes[] = {
    {"Colour", Spec(JpegKind::Colour)},
    {"ColourProgressive", Spec(JpegKind::Colour, true)},
    {"ColourOnePixel", Spec(JpegKind::Colour, false, 1, 1)},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

// The loader's picture in both row orders, each checked for size and format.
std::vector<Picture> LoadInBothOrders(const JpegSpec& spec, const std::vector<std::uint8_t>& jpeg) {
  ScratchFolder folder;
  std::vector<Picture> pictures;
  // Both a bottom-up and a top-down bitmap are compared with the same expected picture, so the
  // loader must place rows by coordinate whatever the storage order.
  for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    TBitmap bitmap(order);
    bitmap.SetPixelFormat(pf32bit);
    LoadJpegFile(bitmap, folder.Write("picture.jpg", jpeg));
    EXPECT_EQ(bitmap.Width(), spec.width);
    EXPECT_EQ(bitmap.Height(), spec.height);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    pictures.push_back(PictureOf(bitmap));
  }
  return pictures;
}

// libjpeg's own BGRX words with the filler byte cleared: the loader's top bytes are 0.
Picture WithoutFiller(Picture picture) {
  for (std::uint32_t& word : picture.words)
    word &= 0x00FFFFFF;
  return picture;
}

class JpegColourDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(JpegColourDecode, MatchesLibjpegsOwnBgrxDecodeExactly) {
  const JpegSpec& spec = GetParam().spec;
  const auto jpeg = MakeJpeg(spec);
  // The reference has 0xFF in every top byte and the loader has 0, so masking allows an exact word
  // comparison.
  const Picture expected = WithoutFiller(LibjpegBgrxDecode(jpeg));
  for (const Picture& loaded : LoadInBothOrders(spec, jpeg))
    EXPECT_TRUE(SamePicture(expected, loaded));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegColourDecode, testing::ValuesIn(kColourDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

// Grey goes through a quantiser of 236 levels with error diffusion: every pixel stays grey
// and within two steps of libjpeg's own grey, and no more than 236 levels appear.
TEST(JpegLoader, GreyIsLibjpegsGreyOnAtMost236Levels) {
  // At 300 by 200 there are 60,000 pixels, enough for the level count and the diffusion error to
  // show, in both baseline and progressive coding.
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const JpegSpec spec = Spec(JpegKind::Grey, progressive, 300, 200);
    const auto jpeg = MakeJpeg(spec);
    const Picture exact = WithoutFiller(LibjpegBgrxDecode(jpeg));
    for (const Picture& loaded : LoadInBothOrders(spec, jpeg)) {
      std::set<std::uint32_t> levels;
      int furthest = 0;
      for (std::size_t i = 0; i < loaded.words.size(); ++i) {
        const std::uint32_t word = loaded.words[i];
        // A grey word has equal red, green and blue and a zero top byte; e.g. low byte 0x4D must
        // give exactly 0x4D4D4D.
        ASSERT_EQ(word, (word & 0xFF) * 0x010101) << std::hex << word;
        levels.insert(word);
        // Words are compared index by index, so the loaded and reference pictures must share one
        // layout.
        furthest = std::max(furthest, ChannelDistance(word, exact.words[i]));
      }
      EXPECT_LE(furthest, 2);
      EXPECT_LE(levels.size(), 236u);
      // More than 100 distinct levels shows the output keeps many shades rather than collapsing
      // them to a few.
      EXPECT_GT(levels.size(), 100u);
    }
  }
}

struct ColourCase {
  const char* name;
  JpegKind kind;
  std::vector<std::uint8_t> samples;  // as compressed; Adobe CMYK stores 255 − ink
  std::uint32_t colour;               // 0x00RRGGBB
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

// Each expected colour is the RRGGBB of the samples after conversion; e.g. CmykHalfBlack stores
// 128, meaning 127 of 255 black ink, which leaves 255 − 127 = 128, that is 0x808080.
const ColourCase kColours[] = {
    {"Red", JpegKind::Colour, {255, 0, 0}, 0xFF0000},
    {"Plum", JpegKind::Colour, {200, 40, 90}, 0xC8285A},
    {"Grey", JpegKind::Grey, {77}, 0x4D4D4D},
    // No cyan, full magenta and yellow, no black.
    {"CmykRedInk", JpegKind::Cmyk, {255, 0, 0, 255}, 0xFF0000},
    {"CmykHalfBlack", JpegKind::Cmyk, {255, 255, 255, 128}, 0x808080},
    {"CmykHalfCyanFullYellow", JpegKind::Cmyk, {128, 255, 0, 255}, 0x80FF00},
    {"YcckHalfCyanFullYellow", JpegKind::Ycck, {128, 255, 0, 255}, 0x80FF00},
};

class JpegSolidColour : public testing::TestWithParam<ColourCase> {};

TEST_P(JpegSolidColour, GivesTheColourMeantWithTopByteZero) {
  JpegSpec spec = Spec(GetParam().kind, false, 16, 16);
  spec.solid = GetParam().samples;
  // Quality 100 keeps each channel of the solid colour within one step after compression.
  spec.quality = 100;
  for (const Picture& loaded : LoadInBothOrders(spec, MakeJpeg(spec)))
    for (const std::uint32_t word : loaded.words) {
      ASSERT_LE(ChannelDistance(word, GetParam().colour), 1) << std::hex << word;
      ASSERT_EQ(word >> 24, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, JpegSolidColour, testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegLoader, TruncatedDataStillGiveAPicture) {
  auto jpeg = MakeJpeg(Spec(JpegKind::Colour, false, 64, 64));
  // Halving cuts into the scan data while the header at the front stays whole, so the frame size
  // is still known.
  jpeg.resize(jpeg.size() / 2);
  ScratchFolder folder;
  TBitmap bitmap;
  LoadJpegFile(bitmap, folder.Write("half.jpg", jpeg));  // libjpeg only warns
  EXPECT_EQ(bitmap.Width(), 64);
  EXPECT_EQ(bitmap.Height(), 64);
}

// Builds the message the loader is expected to throw for a libjpeg error code, e.g. "JPEG error #"
// followed by the code.
std::string JpegErrorText(int code) {
  return "JPEG error #" + std::to_string(code);
}

TEST(JpegLoader, UnreadableHeaderLeavesTheBitmapAsItWas) {
  ScratchFolder folder;
  // A file starting with 'B','M' instead of the JPEG start marker, and an empty file; both fail
  // while the header is read.
  const std::pair<std::vector<std::uint8_t>, int> files[] = {
      {{'B', 'M', 0, 0, 0, 0, 0, 0}, JERR_NO_SOI},
      {{}, JERR_INPUT_EMPTY},
  };
  for (const auto& [bytes, code] : files) {
    TBitmap bitmap;
    // A known size and pixel show that a header failure changes neither.
    bitmap.SetSize(3, 2);
    bitmap.SetPixel(1, 1, 0x12345678);
    try {
      LoadJpegFile(bitmap, folder.Write("not.jpg", bytes));
      FAIL() << "loaded";
    } catch (const EJPEG& error) {
      EXPECT_EQ(error.what(), JpegErrorText(code));
    }
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixel(1, 1), 0x12345678u);
  }
}

TEST(JpegLoader, UndecodableDataLeaveTheBitmapAtThePicturesSize) {
  ScratchFolder folder;
  // Without quantisation tables the header still parses, so the failure comes only once decoding
  // starts.
  const auto jpeg = WithoutQuantTables(MakeJpeg(Spec(JpegKind::Colour, false, 40, 30)));
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  try {
    LoadJpegFile(bitmap, folder.Write("broken.jpg", jpeg));
    FAIL() << "loaded";
  } catch (const EJPEG& error) {
    EXPECT_EQ(error.what(), JpegErrorText(JERR_NO_QUANT_TABLE));
  }
  // Unlike a header failure, the bitmap has already been resized to the frame's 40 by 30 when the
  // data fail.
  EXPECT_EQ(bitmap.Width(), 40);
  EXPECT_EQ(bitmap.Height(), 30);
}

TEST(JpegLoader, HeaderClaimingMorePixelsThanMemoryIsOutOfMemory) {
  auto jpeg = MakeJpeg(Spec(JpegKind::Colour, false, 8, 8));
  // Width and height in the start-of-frame segment, both 65500: 17 GB of pixels.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0xFF;
      jpeg[i + 6] = jpeg[i + 8] = 0xDC;
      break;
    }
  }
  ScratchFolder folder;
  const std::string path = folder.Write("huge.jpg", jpeg);
  // Over the pixel budget, whatever the machine: refused from the header, bitmap untouched.
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  EXPECT_THROW(LoadJpegFile(bitmap, path), EOutOfMemory);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
}

TEST(JpegLoader, MissingFileCannotBeOpened) {
  ScratchFolder folder;
  TBitmap bitmap;
  // Nothing is written to none.jpg, so opening fails before libjpeg sees any data.
  EXPECT_THROW(LoadJpegFile(bitmap, folder.File("none.jpg")), EFOpenError);
}

}  // namespace
