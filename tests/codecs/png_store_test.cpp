// The stored PNG file, decoded by readers that share no code with its writer (the tests' own
// zlib reader, and ImageMagick), against the BMP store of the same
// picture; and the choice between the two forms by the name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "png_reader.h"
#include "pool_pieces.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/image_magick.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Busy colours and top bytes that are not 0, which no PNG byte may carry.
TBitmap BusyPicture(int width, int height, TRowOrder order = TRowOrder::BottomUp) {
  TBitmap bitmap = PatternBitmap(width, height, order, kColourBits);
  // Half the rows the pattern, half smooth runs, so both kinds of data pass the compressor.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = y % 2 ? bitmap.Pixel(x, y) : (x / 7 * 0x010203u);
      bitmap.SetPixel(x, y, colour | 0x5A000000u);
    }
  }
  return bitmap;
}

Picture ColoursOf(Picture picture) {
  for (std::uint32_t& word : picture.words)
    word &= 0x00FFFFFFu;
  return picture;
}

Picture PictureOf(const PngPicture& png) {
  return Picture(png.width, png.rgb);
}

struct SizeCase {
  int width;
  int height;
};

class PngStore : public testing::TestWithParam<SizeCase> {};

// The BMP store holds every word whole; the PNG store the same colours without top bytes.
TEST_P(PngStore, DecodesToTheColoursOfTheBmpStore) {
  const auto [width, height] = GetParam();
  ScratchFolder folder;
  for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    const TBitmap picture = BusyPicture(width, height, order);
    StorePictureFile(picture, folder.File("result.bmp"));
    StorePictureFile(picture, folder.File("result.png"));
    TBitmap from_bmp;
    LoadBmpFile(from_bmp, folder.File("result.bmp"));
    const Picture expected = ColoursOf(PictureOf(from_bmp));

    const PngPicture png = ReadPng(folder.File("result.png"));
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_TRUE(SamePicture(expected, PictureOf(png)));
    EXPECT_TRUE(SamePicture(expected, ImageMagickDecode(folder.File("result.png"))));

    TBitmap from_png;
    LoadPngFile(from_png, folder.File("result.png"));
    EXPECT_TRUE(SamePicture(expected, PictureOf(from_png)));
  }
}

// One row, one column, one band, and pictures of many bands that are compressed at once.
INSTANTIATE_TEST_SUITE_P(Sizes, PngStore,
                         testing::Values(SizeCase{1, 1}, SizeCase{7, 3}, SizeCase{3000, 1},
                                         SizeCase{1, 2000}, SizeCase{1000, 1500}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// 1000 × 1500 is a few bands of rows, which the pool's threads compress in whatever order they
// finish, in groups as large as the threads make them.
TEST(PngStoreFile, BytesDoNotDependOnTheNumberOfThreads) {
  ScratchFolder folder;
  const TBitmap picture = BusyPicture(1000, 1500);
  StorePngFile(picture, folder.File("alone.png"));
  const std::vector<std::uint8_t> alone = ReadWholeFile(folder.File("alone.png"));
  for (const unsigned threads : {2u, 3u, 8u}) {
    const PoolPieces pool(threads);
    StorePngFile(picture, folder.File("many.png"));
    EXPECT_EQ(ReadWholeFile(folder.File("many.png")), alone) << threads << " threads";
  }
}

TEST(PngStoreFile, IsAnEightBitRgbFileOfThreeChunkKinds) {
  ScratchFolder folder;
  StorePngFile(BusyPicture(5, 4), folder.File("a.png"));
  const std::vector<std::uint8_t> file = ReadWholeFile(folder.File("a.png"));
  const std::vector<std::uint8_t> start = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0,
                                           0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 5,
                                           0,    0,   0,   4,   8,    2,    0,    0,    0};
  ASSERT_GT(file.size(), start.size());
  EXPECT_TRUE(std::equal(start.begin(), start.end(), file.begin()));
  for (std::size_t at = 8; at < file.size();) {
    const std::uint32_t length =
        (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    EXPECT_TRUE(type == "IHDR" || type == "IDAT" || type == "IEND") << type;
    at += 12 + std::size_t{length};
    if (type == "IEND") {
      EXPECT_EQ(at, file.size());
    }
  }
}

TEST(StorePictureFile, PngForNamesEndingInPngAndTheBmpByteForByteForBmpNames) {
  ScratchFolder folder;
  const TBitmap picture = BusyPicture(4, 3);
  StoreBmpFile(picture, folder.File("reference.bmp"));
  const std::vector<std::uint8_t> bmp = ReadWholeFile(folder.File("reference.bmp"));
  for (const char* name : {"a.png", "b.PNG", "c.bmp.Png"}) {
    StorePictureFile(picture, folder.File(name));
    EXPECT_EQ(ReadWholeFile(folder.File(name)).at(1), 'P') << name;
  }
  for (const char* name : {"d.bmp", "f.png.bmp", "g.BMP"}) {
    StorePictureFile(picture, folder.File(name));
    EXPECT_EQ(ReadWholeFile(folder.File(name)), bmp) << name;
  }
  StorePictureFile(picture, folder.File("bare"));
  EXPECT_EQ(ReadWholeFile(folder.File("bare.bmp")), bmp);
}

// The check a caller that knows the output's name makes before the work: a BMP name refuses
// a picture whose file would pass 4 GiB − 1, JPEG and WebP sides beyond theirs, PNG none.
struct StorableCase {
  const char* name;
  int width, height;
  bool refused;
};

void PrintTo(const StorableCase& c, std::ostream* out) {
  *out << c.name << ", " << c.width << " x " << c.height;
}

class StorableUnderName : public testing::TestWithParam<StorableCase> {};

TEST_P(StorableUnderName, RefusesWhatTheNamedFormatCannotHold) {
  const StorableCase c = GetParam();
  const PictureFileKind kind = StoredPictureFileKindOf(c.name);
  if (c.refused) {
    EXPECT_THROW(CheckStorableAs(kind, c.width, c.height), EInvalidGraphicOperation);
  } else {
    EXPECT_NO_THROW(CheckStorableAs(kind, c.width, c.height));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, StorableUnderName,
                         testing::Values(StorableCase{"a.bmp", 32768, 32767, false},
                                         StorableCase{"a.bmp", 32769, 32769, true},
                                         StorableCase{"a", 32769, 32769, true},
                                         StorableCase{"a.png.bmp", 65536, 65536, true},
                                         StorableCase{"a.png", 32769, 32769, false},
                                         StorableCase{"a.PNG", 65536, 65536, false},
                                         StorableCase{"a.Png", 0x7FFFFFFF, 0x7FFFFFFF, false},
                                         StorableCase{"a.jpg", 65500, 65500, false},
                                         StorableCase{"a.jpeg", 65501, 1, true},
                                         StorableCase{"a.webp", 16383, 16383, false},
                                         StorableCase{"a.webp", 1, 16384, true}),
                         [](const testing::TestParamInfo<StorableCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name + "_" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(PngStoreFile, EmptyPictureIsRefusedAndWritesNothing) {
  ScratchFolder folder;
  TBitmap empty;
  empty.SetPixelFormat(pf32bit);
  EXPECT_THROW(StorePictureFile(empty, folder.File("empty.png")), EPNG);
  EXPECT_TRUE(folder.Names().empty());
}

TEST(PngStoreFile, ReplacesAnEarlierFileOnlyWhenComplete) {
  ScratchFolder folder;
  const std::vector<std::uint8_t> earlier(500, 9);
  const std::string path = folder.Write("kept.png", earlier);
  try {
    FileSizeLimit limit(4096);
    StorePngFile(BusyPicture(300, 300), path);
    FAIL() << "stored";
  } catch (const EWriteError&) {
  }
  EXPECT_EQ(ReadWholeFile(path), earlier);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.png"});

  StorePngFile(BusyPicture(30, 30), path);
  EXPECT_EQ(ReadPng(path).width, 30);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.png"});
}

}  // namespace
