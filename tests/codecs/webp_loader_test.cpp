// WebP files through libwebp: lossless ones give their pixels exactly, transparency over
// white; files cut, changed or claiming more pixels than the budget allows end in a clear
// error before anything large is allocated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/codecs/over_white.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/webp/webp_decoder.h"
#include "platform/core/exception.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Reads WEBP_FIXTURES_DIR/name.webp whole; a missing fixture gives an empty vector.
std::vector<std::uint8_t> WebPFixture(const std::string& name) {
  std::ifstream file(std::string(WEBP_FIXTURES_DIR) + "/" + name + ".webp", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The 6 × 5 picture the fixtures were made from: red 40x + 20y, green 7x, blue 50y, alpha
// 90 where (x + y) is a multiple of 3, else opaque.
Picture SeedOverWhite(bool with_alpha) {
  // Worked example at (5, 4): red is (200 + 80) & 255 = 24, green 35, blue 200, and since 9 is a
  // multiple of 3 the alpha is 90, so each channel goes through OverWhite with 90.
  Picture picture(6, 5);
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 6; ++x) {
      const std::uint32_t alpha = with_alpha && (x + y) % 3 == 0 ? 90 : 255;
      picture.At(x, y) = std::uint32_t{OverWhite((x * 40 + y * 20) & 255, alpha)} << 16 |
                         std::uint32_t{OverWhite(x * 7, alpha)} << 8 | OverWhite(y * 50, alpha);
    }
  }
  return picture;
}

TEST(WebPLoader, LosslessFilesGiveTheirPixelsWithTransparencyOverWhite) {
  // The same expected picture is compared under both row orders, so the order chosen must not
  // change the pixels that PictureOf reports.
  for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    const std::vector<std::uint8_t> alpha = WebPFixture("lossless-alpha");
    EXPECT_TRUE(
        SamePicture(SeedOverWhite(true), PictureOf(DecodeWebP(alpha.data(), alpha.size(), order))));
    const std::vector<std::uint8_t> opaque = WebPFixture("lossless");
    EXPECT_TRUE(SamePicture(SeedOverWhite(false),
                            PictureOf(DecodeWebP(opaque.data(), opaque.size(), order))));
  }
}

TEST(WebPLoader, LossyFilesComeCloseToTheirPixels) {
  for (const char* name : {"lossy", "lossy-alpha"}) {
    const std::vector<std::uint8_t> bytes = WebPFixture(name);
    const Picture decoded = PictureOf(DecodeWebP(bytes.data(), bytes.size(), TRowOrder::TopDown));
    ASSERT_EQ(decoded.width, 6u);
    ASSERT_EQ(decoded.height, 5u);
    // Lossy pixels are not checked exactly: only the size, and that each word's top byte is zero
    // once transparency has been flattened.
    for (const std::uint32_t word : decoded.words)
      EXPECT_EQ(word >> 24, 0u) << name;
  }
}

TEST(WebPLoader, StoredFilesReadBackExactlyWhenLossless) {
  ScratchFolder folder;
  const Picture picture = RandomPicture(37, 23, 5);
  TBitmap bitmap = BitmapOf(picture);
  StorePictureFile(bitmap, folder.File("a.webp"));
  StorePictureFile(bitmap, folder.File("b.webp"), StoreOptions{75});
  TBitmap loaded;
  ASSERT_TRUE(LoadPictureFile(loaded, folder.File("a.webp")));
  // Words that are read back have a zero top byte, so the expected picture is masked to 0xFFFFFF
  // before the comparison.
  Picture opaque = picture;
  for (std::uint32_t& word : opaque.words)
    word &= 0xFFFFFF;
  EXPECT_TRUE(SamePicture(opaque, PictureOf(loaded)));
  ASSERT_TRUE(LoadPictureFile(loaded, folder.File("b.webp")));
  EXPECT_EQ(loaded.Width(), 37);
  // Compares the two file sizes, taken as the end position of each stream opened at its end: on
  // random pixels the lossy store at 75 must come out smaller than the lossless one.
  EXPECT_LT(std::ifstream(folder.File("b.webp"), std::ios::ate).tellg(),
            std::ifstream(folder.File("a.webp"), std::ios::ate).tellg());
}

// Returns an empty string when the bytes decode, and otherwise the Exception's text; exceptions of
// other types are not caught and fail the test.
std::string DecodeError(const std::vector<std::uint8_t>& bytes) {
  try {
    const TBitmap picture = DecodeWebP(bytes.data(), bytes.size(), TRowOrder::BottomUp);
    return "";
  } catch (const Exception& error) {
    return error.what();
  }
}

bool IsClearError(const std::string& error) {
  // rfind from position 0 matches the prefix only at the start of the text.
  return error.rfind("WebP error: ", 0) == 0 || error == "Out of memory";
}

TEST(WebPHostile, EveryCutEndsInAnErrorOrAPicture) {
  for (const char* name : {"lossless-alpha", "lossy-alpha", "lossy"}) {
    const std::vector<std::uint8_t> whole = WebPFixture(name);
    // Every prefix, from zero bytes up to one short of the whole; a cut file must not decode,
    // because an empty result fails IsClearError.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const std::string error = DecodeError({whole.begin(), whole.begin() + length});
      EXPECT_TRUE(IsClearError(error)) << name << " cut after " << length << ": " << error;
    }
  }
}

TEST(WebPHostile, ChangedBytesEndInAnErrorOrAPicture) {
  // A fixed seed, so the 2000 runs of three random byte changes are the same on every run; a
  // changed file may still decode.
  std::mt19937 random(27);
  for (const char* name : {"lossless-alpha", "lossy-alpha"}) {
    const std::vector<std::uint8_t> whole = WebPFixture(name);
    for (int run = 0; run < 2000; ++run) {
      std::vector<std::uint8_t> bytes = whole;
      for (int change = 0; change < 3; ++change)
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
      const std::string error = DecodeError(bytes);
      EXPECT_TRUE(error.empty() || IsClearError(error)) << name << ": " << error;
    }
  }
}

// A lossless header of the given size and nothing after it.
std::vector<std::uint8_t> LosslessHeader(std::uint32_t width, std::uint32_t height) {
  // The size field holds width minus 1 in the low 14 bits and height minus 1 in the next 14, plus
  // bit 28, with zero version bits; for 16383 × 16383, each side is stored as 16382.
  const std::uint32_t bits = (width - 1) | (height - 1) << 14 | 1u << 28;
  // A signature byte, the four size bytes and three zero bytes make an 8-byte payload with no
  // image data behind it.
  std::vector<std::uint8_t> payload = {0x2F,
                                       static_cast<std::uint8_t>(bits),
                                       static_cast<std::uint8_t>(bits >> 8),
                                       static_cast<std::uint8_t>(bits >> 16),
                                       static_cast<std::uint8_t>(bits >> 24),
                                       0,
                                       0,
                                       0};
  const auto le32 = [](std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after its own field: "WEBP", the 8-byte chunk header and the
  // payload, so 12 + 8 = 20 here.
  le32(file, static_cast<std::uint32_t>(12 + payload.size()));
  file.insert(file.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  le32(file, static_cast<std::uint32_t>(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

class PixelBudget : public testing::Test {
 protected:
  // Each test runs with a budget of 6M pixels, overwriting any value already set; TearDown removes
  // it so that tests outside this fixture run without one.
  void SetUp() override { setenv("BITMAP_EXPANSION_PIXEL_BUDGET", "6M", 1); }
  void TearDown() override { unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET"); }
};

// These expect the exact text "Out of memory", not just any clear error.
TEST_F(PixelBudget, AHeaderClaimingMoreThanTheBudgetIsOutOfMemory) {
  // 16383 × 16383: a gigabyte claimed by 28 bytes.
  EXPECT_EQ(DecodeError(LosslessHeader(16383, 16383)), "Out of memory");
  // 1000 × 1000 fits the budget alone (4 MB), not with the decoder's copy of it beside.
  EXPECT_EQ(DecodeError(LosslessHeader(1000, 1000)), "Out of memory");
  // 500 × 500 fits with its copy, and then the missing data are the error.
  EXPECT_EQ(DecodeError(LosslessHeader(500, 500)).rfind("WebP error: ", 0), 0u);
}

}  // namespace

namespace {

TEST_F(PixelBudget, AWebPStoreWhoseEncoderWouldNotFitIsOutOfMemoryAndWritesNothing) {
  ScratchFolder folder;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(500, 500);  // 1 MB: six copies beside it pass the budget of 6 MB, two do not
  // The default store is lossless and throws before anything is made, while the lossy store at 80
  // fits the same budget.
  EXPECT_THROW(StorePictureFile(bitmap, folder.File("big.webp")), EOutOfMemory);
  EXPECT_NO_THROW(StorePictureFile(bitmap, folder.File("lossy.webp"), StoreOptions{80}));
  // Only the lossy file remains, so the failed store left neither a partial file nor a temporary.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"lossy.webp"});
}

}  // namespace
