// Every reader hands the header's size to the caller's check before it allocates anything
// for the picture, from a file and from bytes in memory alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;  // 4,800 bytes of pixels

class ChosenBudget {
 public:
  explicit ChosenBudget(const char* value) { ::setenv("BITMAP_EXPANSION_PIXEL_BUDGET", value, 1); }
  ~ChosenBudget() { ::unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET"); }
  ChosenBudget(const ChosenBudget&) = delete;
  ChosenBudget& operator=(const ChosenBudget&) = delete;
};

class HeaderCheck : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    TBitmap picture;
    picture.SetSize(kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row)
      for (int column = 0; column < kWidth; ++column)
        picture.SetPixel(column, row, static_cast<std::uint32_t>(row * 0x010203 + column * 0x40));
    path_ = folder_.File(GetParam());
    StorePictureFile(picture, path_);
  }

  // Loads the stored file by its name and, apart, from its bytes.
  template <class Check>
  void ForEachLoad(Check&& check) const {
    check("file", [&](TBitmap& bitmap, const LoadLimits& limits) {
      ASSERT_TRUE(LoadPictureFile(bitmap, path_, PictureFileKindOf(path_), limits));
    });
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path_);
    check("bytes", [&](TBitmap& bitmap, const LoadLimits& limits) {
      LoadPictureBytes(bitmap, bytes.data(), bytes.size(), limits);
    });
  }

  ScratchFolder folder_;
  std::string path_;
};

TEST_P(HeaderCheck, SeesTheHeadersSizeBeforeThePictureIsAllocated) {
  // The picture cannot be allocated within this budget: a check that still sees its size ran
  // before any allocation of it.
  const ChosenBudget budget("4K");
  ForEachLoad([](const char* from, auto load) {
    std::pair<std::size_t, std::size_t> seen{0, 0};
    LoadLimits limits;
    limits.check_size = [&](std::size_t width, std::size_t height) { seen = {width, height}; };
    TBitmap bitmap;
    EXPECT_THROW(load(bitmap, limits), EOutOfMemory) << from;
    EXPECT_EQ(seen, std::make_pair(std::size_t{kWidth}, std::size_t{kHeight})) << from;
  });
}

TEST_P(HeaderCheck, AThrowingCheckLeavesTheBitmapAsItWas) {
  ForEachLoad([](const char* from, auto load) {
    int calls = 0;
    LoadLimits limits;
    limits.check_size = [&](std::size_t, std::size_t) {
      ++calls;
      throw EInvalidGraphicOperation("refused from the header");
    };
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.SetPixel(2, 1, 0x00ABCDEF);
    EXPECT_THROW(load(bitmap, limits), EInvalidGraphicOperation) << from;
    EXPECT_EQ(calls, 1) << from;
    EXPECT_EQ(bitmap.Width(), 3) << from;
    EXPECT_EQ(bitmap.Height(), 2) << from;
    EXPECT_EQ(bitmap.Pixel(2, 1), 0x00ABCDEFu) << from;
  });
}

TEST_P(HeaderCheck, ReservedRoomCountsAgainstTheBudget) {
  // 4,800 bytes fit 16K alone (with a lossless WebP decoder's copy), not beside four times
  // as many.
  const ChosenBudget budget("16K");
  ForEachLoad([](const char* from, auto load) {
    TBitmap alone;
    EXPECT_NO_THROW(load(alone, LoadLimits{})) << from;
    EXPECT_EQ(alone.Width(), kWidth) << from;
    LoadLimits reserving;
    reserving.reserved_per_pixel = 4;
    TBitmap beside;
    EXPECT_THROW(load(beside, reserving), EOutOfMemory) << from;
    EXPECT_EQ(beside.Width(), 0) << from;
  });
}

INSTANTIATE_TEST_SUITE_P(EveryReader, HeaderCheck,
                         testing::Values("picture.bmp", "picture.jpg", "picture.png",
                                         "picture.webp"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(name.find('.') + 1);
                         });

}  // namespace
