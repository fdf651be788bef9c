// The public PNG suite, read by path: every file but the corrupt ones (x*) loads to what
// ImageMagick's decoder gives with transparency over white and 16-bit channels rounded to 8
// bits (its colour management off: the channels as stored, as our load takes them); every
// corrupt one fails with a PNG error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/picture.h"

namespace {

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(PNGSUITE_DIR, error)) {
    const std::string name = entry.path().filename().string();
    // PngSuite.png is the suite's own logo, a good file like the others.
    if (entry.path().extension() == ".png")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The file as ImageMagick decodes it: binary PPM, 8 bits, transparency over white.
std::optional<Picture> IndependentlyDecoded(const std::string& path) {
  const std::string command =
      "convert '" + path +
      "' -set colorspace sRGB -background white -alpha remove -alpha off -depth 8 ppm:- "
      "2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    return std::nullopt;
  std::size_t width = 0, height = 0;
  int max = 0;
  if (std::fscanf(pipe.get(), "P6 %zu %zu %d", &width, &height, &max) != 3 || max != 255 ||
      std::fgetc(pipe.get()) == EOF)
    return std::nullopt;
  Picture picture(width, height);
  for (std::uint32_t& word : picture.words) {
    unsigned char rgb[3];
    if (std::fread(rgb, 1, 3, pipe.get()) != 3)
      return std::nullopt;
    word = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
  }
  return picture;
}

// ImageMagick works in 16 bits and scales to 8 by its own rule, which can give one less than
// the nearest value (2304 gives 8, not 9): 16-bit files and composited pixels are held
// within 1 of it, 8-bit opaque ones exactly. The formula itself is checked exactly on the
// project's own fixtures.
int Tolerance(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  if (bytes.size() < 26)
    return 0;
  const int bit_depth = static_cast<unsigned char>(bytes[24]);
  const int colour_type = static_cast<unsigned char>(bytes[25]);
  const bool transparent = (colour_type & 4) != 0 || bytes.find("tRNS") != std::string::npos;
  return bit_depth == 16 || transparent ? 1 : 0;
}

class PngSuite : public testing::TestWithParam<std::string> {};

TEST_P(PngSuite, LoadsAsAnIndependentDecoderGivesItOverWhiteOrFails) {
  const std::string name = GetParam();
  const std::string path = std::string(PNGSUITE_DIR) + "/" + name;
  TBitmap bitmap;
  if (name[0] == 'x') {
    try {
      LoadPngFile(bitmap, path);
      ADD_FAILURE() << name << " is corrupt but loaded";
    } catch (const EPNG& error) {
      EXPECT_EQ(std::string(error.what()).rfind("PNG error: ", 0), 0u) << error.what();
      EXPECT_GT(std::string(error.what()).size(), 11u) << "no reason given";
    }
    return;
  }
  const std::optional<Picture> expected = IndependentlyDecoded(path);
  ASSERT_TRUE(expected) << "ImageMagick's convert could not decode " << name;
  LoadPngFile(bitmap, path);
  const Picture loaded = PictureOf(bitmap);
  ASSERT_EQ(loaded.width, expected->width) << name;
  ASSERT_EQ(loaded.height, expected->height) << name;
  const int tolerance = Tolerance(path);
  int largest = 0;
  for (std::size_t i = 0; i < loaded.words.size(); ++i)
    largest = std::max(largest, ChannelDistance(loaded.words[i], expected->words[i]));
  EXPECT_LE(largest, tolerance) << name;
  for (const std::uint32_t word : loaded.words)
    ASSERT_EQ(word >> 24, 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite, testing::ValuesIn(SuiteFiles()), [](const auto& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return name;
});

TEST(PngSuiteFolder, HoldsTheWholeSuite) {
  // 175 files: a partial copy would leave cases out without a word.
  EXPECT_GE(SuiteFiles().size(), 175u) << PNGSUITE_DIR;
}

}  // namespace
