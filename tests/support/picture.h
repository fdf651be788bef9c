#pragma once
// A picture as a plain row-major array of pixel words, and its passage to and from the
// layer's bitmap: what the tests build sources from and compare results with.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bitmap/bitmap.h"

struct Picture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint32_t> words;  // row 0 first

  Picture() = default;
  Picture(std::size_t w, std::size_t h, std::uint32_t fill = 0)
      : width(w), height(h), words(w * h, fill) {}
  Picture(std::size_t w, std::vector<std::uint32_t> row_major)
      : width(w), height(row_major.size() / w), words(std::move(row_major)) {}
  // Rows written out in a table, top row first; every row as wide as the first.
  Picture(std::initializer_list<std::initializer_list<std::uint32_t>> rows);

  std::uint32_t& At(std::size_t column, std::size_t row) { return words[row * width + column]; }
  std::uint32_t At(std::size_t column, std::size_t row) const {
    return words[row * width + column];
  }
  bool operator==(const Picture&) const = default;
};

// Words with random channels and random top bytes; the same seed gives the same picture.
Picture RandomPicture(std::size_t width, std::size_t height, unsigned seed);

// The colour channels of a pixel word, without its top byte.
inline constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

// The pattern's word at a position: it differs from its four neighbours' in its colours and
// as a whole, and its top byte varies too, so it shows whatever a routine writes, fails to
// overwrite, moves or swaps.
std::uint32_t PatternWord(std::size_t column, std::size_t row);
// The pattern's words, each ANDed with `mask` (kColourBits: as a file without top bytes holds
// them).
Picture PatternPicture(std::size_t width, std::size_t height, std::uint32_t mask = 0xFFFFFFFFu);

// A 32-bit bitmap in the given storage order holding the picture.
TBitmap BitmapOf(const Picture& picture, TRowOrder order = TRowOrder::BottomUp);
// A 32-bit bitmap of PatternPicture(width, height, mask).
TBitmap PatternBitmap(int width, int height, TRowOrder order = TRowOrder::BottomUp,
                      std::uint32_t mask = 0xFFFFFFFFu);
Picture PictureOf(const TBitmap& bitmap);

// The largest difference of the two words' red, green or blue channels; top bytes play no part.
int ChannelDistance(std::uint32_t a, std::uint32_t b);

// Small pictures print their words row by row in failure messages.
void PrintTo(const Picture& picture, std::ostream* out);

// The first differing position, for readable failures of big comparisons.
::testing::AssertionResult SamePicture(const Picture& expected, const Picture& actual);
