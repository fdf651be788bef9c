/*
 * Builds Pictures from tables, random numbers or a hashed pattern. Carries them into and out of
 * 32-bit TBitmaps row by row, and provides the pixel comparisons and failure printing the tests
 * use.
 */
#include "tests/support/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

Picture::Picture(std::initializer_list<std::initializer_list<std::uint32_t>> rows)
    : width(rows.size() == 0 ? 0 : rows.begin()->size()), height(rows.size()) {
  for (const auto& row : rows) {
    // A mismatch is a non-fatal failure and the row is still appended, so words need not hold
    // width × height entries.
    EXPECT_EQ(row.size(), width) << "rows of one picture differ in width";
    words.insert(words.end(), row.begin(), row.end());
  }
}

Picture RandomPicture(std::size_t width, std::size_t height, unsigned seed) {
  std::mt19937 generator(seed);
  Picture picture(width, height);
  // Each mt19937 output is a full 32 bits, so the top byte is random too.
  for (auto& word : picture.words)
    word = static_cast<std::uint32_t>(generator());
  return picture;
}

TBitmap BitmapOf(const Picture& picture, TRowOrder order) {
  TBitmap bitmap(order);
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(static_cast<int>(picture.width), static_cast<int>(picture.height));
  for (std::size_t row = 0; row < picture.height; ++row) {
    // Picture row i goes to ScanLine(i); the order is given only to the constructor.
    std::uint32_t* line = bitmap.ScanLine(static_cast<int>(row));
    for (std::size_t column = 0; column < picture.width; ++column)
      line[column] = picture.At(column, row);
  }
  return bitmap;
}

std::uint32_t PatternWord(std::size_t column, std::size_t row) {
  // An odd multiplier keeps neighbours apart: their indices differ by 1 or by 0x10003, which
  // it maps to odd, so non-zero, differences in the low 24 bits.
  const auto index = static_cast<std::uint32_t>(row * 0x10003u + column + 1);
  // The +1 keeps the origin's index off 0, whose product would be 0; index 1 gives 0x9E3779B9 and
  // index 2 gives 0x3C6EF372.
  return index * 0x9E3779B9u;
}

Picture PatternPicture(std::size_t width, std::size_t height, std::uint32_t mask) {
  Picture pattern(width, height);
  for (std::size_t row = 0; row < height; ++row)
    for (std::size_t column = 0; column < width; ++column)
      pattern.At(column, row) = PatternWord(column, row) & mask;
  return pattern;
}

TBitmap PatternBitmap(int width, int height, TRowOrder order, std::uint32_t mask) {
  return BitmapOf(
      PatternPicture(static_cast<std::size_t>(width), static_cast<std::size_t>(height), mask),
      order);
}

Picture PictureOf(const TBitmap& bitmap) {
  Picture picture(static_cast<std::size_t>(bitmap.Width()),
                  static_cast<std::size_t>(bitmap.Height()));
  for (std::size_t row = 0; row < picture.height; ++row) {
    // Lines are read as 32-bit words, so the bitmap is taken to hold 32-bit pixels.
    const std::uint32_t* line = bitmap.ScanLine(static_cast<int>(row));
    for (std::size_t column = 0; column < picture.width; ++column)
      picture.At(column, row) = line[column];
  }
  return picture;
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Example: 0x00102030 against 0x00152000 differs by 48 in the low byte and by 5 in the high
    // colour byte, giving 48.
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    largest = std::max(largest, std::abs(d));
  }
  return largest;
}

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << picture.width << " x " << picture.height;
  constexpr std::size_t kPrintedWords = 64;
  // Larger pictures print only their size.
  if (picture.words.size() > kPrintedWords)
    return;
  // Eight hex digits and the terminator fit.
  char word[12];
  for (std::size_t row = 0; row < picture.height; ++row) {
    *out << (row == 0 ? ": " : " / ");
    for (std::size_t column = 0; column < picture.width; ++column) {
      std::snprintf(word, sizeof word, "%08X", picture.At(column, row));
      *out << (column == 0 ? "" : " ") << word;
    }
  }
}

::testing::AssertionResult SamePicture(const Picture& expected, const Picture& actual) {
  // Sizes are compared first, so every position below exists in both pictures; the scan is
  // row-major and stops at the first difference.
  if (expected.width != actual.width || expected.height != actual.height)
    return ::testing::AssertionFailure()
           << "size " << actual.width << " x " << actual.height << ", expected " << expected.width
           << " x " << expected.height;
  for (std::size_t row = 0; row < expected.height; ++row)
    for (std::size_t column = 0; column < expected.width; ++column)
      if (expected.At(column, row) != actual.At(column, row)) {
        char text[96];
        std::snprintf(text, sizeof text, "at column %zu, row %zu: %08X, expected %08X", column, row,
                      actual.At(column, row), expected.At(column, row));
        return ::testing::AssertionFailure() << text;
      }
  return ::testing::AssertionSuccess();
}
