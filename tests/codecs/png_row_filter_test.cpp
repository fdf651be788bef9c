// Each row's filter: the choice against PNG's filters written out byte by byte, and whole
// pictures of filtered rows decoded by libpng.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/png/png_chunk.h"
#include "platform/codecs/png/png_row_filter.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint32_t> Words(const Bytes& rgb) {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    words.push_back(0xA5000000u | rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return words;
}

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

// PNG's five predictors of a byte from the one to its left, above and above left.
const std::array<std::function<int(int, int, int)>, 5> kPredictors = {
    [](int, int, int) { return 0; }, [](int a, int, int) { return a; },
    [](int, int b, int) { return b; }, [](int a, int b, int) { return (a + b) / 2; },
    PaethPredictor};

Bytes Reference(int filter, const Bytes& row, const Bytes& above) {
  Bytes out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= 3 ? row[i - 3] : 0;
    const int c = i >= 3 ? above[i - 3] : 0;
    out.push_back(static_cast<std::uint8_t>(row[i] - kPredictors[filter](a, above[i], c)));
  }
  return out;
}

unsigned SumOfMagnitudes(const Bytes& bytes) {
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes)
    sum += byte < 128 ? byte : 256 - byte;
  return sum;
}

// What the filter writes for `row` below `above` (all zeros for the first row).
Bytes Filter(PngRowFilter& filter, const std::vector<std::uint32_t>& row,
             const std::vector<std::uint32_t>* above) {
  Bytes out(3 * row.size() + 2, 0xEE);
  filter.FilterRow(row.data(), above != nullptr ? above->data() : nullptr,
                   static_cast<int>(row.size()), out.data());
  out.pop_back();
  return out;
}

// A row that `filter` predicts exactly from `above`: its bytes are all zero.
Bytes PredictedRow(int filter, const Bytes& above) {
  Bytes row(above.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= 3 ? row[i - 3] : 0;
    const int c = i >= 3 ? above[i - 3] : 0;
    row[i] = static_cast<std::uint8_t>(kPredictors[filter](a, above[i], c) + (i < 3 ? 60 : 0));
  }
  return row;
}

Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Rows made for each filter to win, and random ones, at widths around the blocks of 16 bytes.
TEST(PngRowFilter, TakesTheFilterWithTheSmallestSumFirstOfEquals) {
  std::set<int> chosen;
  for (const int width : {1, 2, 5, 6, 11, 16, 37}) {
    const std::size_t bytes = 3 * static_cast<std::size_t>(width);
    const Bytes above = RandomBytes(bytes, width);
    std::vector<std::pair<Bytes, Bytes>> rows = {{Bytes(bytes, 0), Bytes(bytes, 0)},
                                                 {RandomBytes(bytes, 99), above}};
    for (int filter = 0; filter < 5; ++filter)
      rows.emplace_back(PredictedRow(filter, above), above);
    for (const auto& [row, over] : rows) {
      std::vector<Bytes> filtered;
      int best = 0;
      for (int filter = 0; filter < 5; ++filter) {
        filtered.push_back(Reference(filter, row, over));
        if (SumOfMagnitudes(filtered[filter]) < SumOfMagnitudes(filtered[best]))
          best = filter;
      }
      PngRowFilter filter;
      const std::vector<std::uint32_t> over_words = Words(over);
      const Bytes out = Filter(filter, Words(row), &over_words);
      ASSERT_EQ(out[0], best) << "width " << width;
      EXPECT_EQ(Bytes(out.begin() + 1, out.end()), filtered[best]) << "width " << width;
      chosen.insert(best);
    }
  }
  EXPECT_EQ(chosen, (std::set<int>{0, 1, 2, 3, 4}));
}

// Filtered rows as a PNG file: its start, one IDAT of the zlib stream, the end.
void StoreRows(const std::string& path, int width, int height, const Bytes& filtered) {
  std::vector<std::uint8_t> file = PngFileStart(width, height);
  uLongf size = compressBound(filtered.size());
  Bytes compressed(size);
  ASSERT_EQ(compress(compressed.data(), &size, filtered.data(), filtered.size()), Z_OK);
  AppendPngChunk(file, "IDAT", compressed.data(), size);
  AppendPngChunk(file, "IEND", nullptr, 0);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// Rows of noise, smooth blends and repeats, so that every filter is taken, each filtered below
// the row before it (the filter's unpacked rows used again) or below another row.
TEST(PngRowFilter, EveryFilteredRowDecodesThroughLibpngToItsPixels) {
  ScratchFolder folder;
  for (const int width : {1, 7, 64, 301}) {
    const int height = 40;
    Picture picture = RandomPicture(width, height, width);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (y % 4 == 1)
          picture.At(x, y) = picture.At(x, y - 1);
        else if (y % 4 == 2)
          picture.At(x, y) = 0x10000u * ((x + y) & 255) + 0x101u * ((x * 3) & 255);
      }
    }
    PngRowFilter filter;
    Bytes filtered;
    std::set<int> chosen;
    std::vector<std::uint32_t> above;
    for (int y = 0; y < height; ++y) {
      const std::vector<std::uint32_t> row(picture.words.begin() + y * width,
                                           picture.words.begin() + (y + 1) * width);
      if (y % 5 == 3)
        Filter(filter, std::vector<std::uint32_t>(width, 0xFFFFFFFFu), nullptr);
      const Bytes out = Filter(filter, row, y > 0 ? &above : nullptr);
      chosen.insert(out[0]);
      filtered.insert(filtered.end(), out.begin(), out.end());
      above = row;
    }
    EXPECT_GE(chosen.size(), 3u) << "width " << width;
    const std::string path = folder.File("rows.png");
    StoreRows(path, width, height, filtered);
    TBitmap decoded;
    LoadPngFile(decoded, path);
    for (std::uint32_t& word : picture.words)
      word &= kColourBits;
    Picture got = PictureOf(decoded);
    for (std::uint32_t& word : got.words)
      word &= kColourBits;
    EXPECT_TRUE(SamePicture(picture, got)) << "width " << width;
  }
}

}  // namespace
