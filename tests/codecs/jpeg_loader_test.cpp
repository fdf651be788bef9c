// The JPEG loader against libjpeg's own decoder with the same settings, and its errors.
#include <gtest/gtest.h>
#include <sys/resource.h>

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

struct DecodeCase {
  const char* name;
  JpegSpec spec;
};

JpegSpec Spec(JpegKind kind, bool progressive = false, int width = 37, int height = 23) {
  JpegSpec spec;
  spec.kind = kind;
  spec.progressive = progressive;
  spec.width = width;
  spec.height = height;
  return spec;
}

const DecodeCase kDecodes[] = {
    {"Colour", Spec(JpegKind::Colour)},
    {"ColourProgressive", Spec(JpegKind::Colour, true)},
    {"ColourOnePixel", Spec(JpegKind::Colour, false, 1, 1)},
    {"Grey", Spec(JpegKind::Grey)},
    {"GreyProgressive", Spec(JpegKind::Grey, true, 64, 40)},
    {"Cmyk", Spec(JpegKind::Cmyk)},
    {"Ycck", Spec(JpegKind::Ycck, true)},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class JpegDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(JpegDecode, MatchesLibjpegsOwnDecodeExactly) {
  const JpegSpec& spec = GetParam().spec;
  const auto jpeg = MakeJpeg(spec);
  ScratchFolder folder;
  for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    TBitmap bitmap(order);
    bitmap.SetPixelFormat(pf32bit);
    LoadJpegFile(bitmap, folder.Write("picture.jpg", jpeg));
    EXPECT_EQ(bitmap.Width(), spec.width);
    EXPECT_EQ(bitmap.Height(), spec.height);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(PictureOf(bitmap), ReferenceJpegDecode(jpeg));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecode, testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegLoader, GreyPicturesGetAtMost236GreyLevels) {
  ScratchFolder folder;
  TBitmap bitmap;
  LoadJpegFile(bitmap, folder.Write("grey.jpg", MakeJpeg(Spec(JpegKind::Grey, false, 300, 200))));
  std::set<std::uint32_t> levels;
  for (std::uint32_t word : PictureOf(bitmap).words) {
    EXPECT_EQ(word, (word & 0xFF) * 0x010101) << std::hex << word;
    levels.insert(word);
  }
  EXPECT_LE(levels.size(), 236u);
  EXPECT_GT(levels.size(), 100u);
}

TEST(JpegLoader, AdobeCmykInvertedInkGivesTheColourMeant) {
  // Adobe stores 255 − ink: pure red ink (no cyan, full magenta and yellow, no black).
  JpegSpec spec = Spec(JpegKind::Cmyk, false, 16, 16);
  spec.solid = {255, 0, 0, 255};
  spec.quality = 100;
  ScratchFolder folder;
  TBitmap bitmap;
  LoadJpegFile(bitmap, folder.Write("red.jpg", MakeJpeg(spec)));
  const std::uint32_t word = bitmap.Pixel(5, 5);
  EXPECT_GE((word >> 16) & 0xFF, 250u);
  EXPECT_LE((word >> 8) & 0xFF, 5u);
  EXPECT_LE(word & 0xFF, 5u);
  EXPECT_EQ(word >> 24, 0u);
}

TEST(JpegLoader, TruncatedDataStillGiveAPicture) {
  auto jpeg = MakeJpeg(Spec(JpegKind::Colour, false, 64, 64));
  jpeg.resize(jpeg.size() / 2);
  ScratchFolder folder;
  TBitmap bitmap;
  LoadJpegFile(bitmap, folder.Write("half.jpg", jpeg));  // libjpeg only warns
  EXPECT_EQ(bitmap.Width(), 64);
  EXPECT_EQ(bitmap.Height(), 64);
}

std::string JpegErrorText(int code) {
  return "JPEG error #" + std::to_string(code);
}

TEST(JpegLoader, UnreadableHeaderLeavesTheBitmapAsItWas) {
  ScratchFolder folder;
  const std::pair<std::vector<std::uint8_t>, int> files[] = {
      {{'B', 'M', 0, 0, 0, 0, 0, 0}, JERR_NO_SOI},
      {{}, JERR_INPUT_EMPTY},
  };
  for (const auto& [bytes, code] : files) {
    TBitmap bitmap;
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
  const auto jpeg = WithoutQuantTables(MakeJpeg(Spec(JpegKind::Colour, false, 40, 30)));
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  try {
    LoadJpegFile(bitmap, folder.Write("broken.jpg", jpeg));
    FAIL() << "loaded";
  } catch (const EJPEG& error) {
    EXPECT_EQ(error.what(), JpegErrorText(JERR_NO_QUANT_TABLE));
  }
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
  const auto load_keeps_bitmap = [&] {
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    try {
      LoadJpegFile(bitmap, path);
    } catch (const EOutOfMemory&) {
      return bitmap.Width() == 3 && bitmap.Height() == 2;
    }
    return false;
  };
  if (MaxBitmapBytes() < 65500ull * 65500 * 4) {
    EXPECT_TRUE(load_keeps_bitmap());
    return;
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "this machine could hold the picture, and the sanitizer needs its address space";
#else
  // A machine that could hold it: the same in a process whose address space is capped.
  const auto capped_load = [&] {
    const rlimit limit{rlim_t{4} << 30, rlim_t{4} << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    std::_Exit(load_keeps_bitmap() ? 0 : 1);
  };
  EXPECT_EXIT(capped_load(), testing::ExitedWithCode(0), "");
#endif
}

TEST(JpegLoader, MissingFileCannotBeOpened) {
  ScratchFolder folder;
  TBitmap bitmap;
  EXPECT_THROW(LoadJpegFile(bitmap, folder.File("none.jpg")), EFOpenError);
}

}  // namespace
