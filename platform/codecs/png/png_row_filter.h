#pragma once
// PNG's filter for each row of 32-bit words, chosen as libpng chooses it by default: of the
// five (none, sub, up, average, Paeth), the one whose bytes, taken as signed, have the
// smallest sum of magnitudes, the first of equals. Small differences are what the compressor
// stores best, and on enlargements, whose cells repeat and blend their neighbours' colours,
// no one filter suits every row: against the "average" filter alone the files are 0.1 to
// 1.5 % smaller.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// One thread's filter: holds the red, green and blue bytes of the last two rows it was given,
// so that a row filtered after the row above it is unpacked once.
class PngRowFilter {
 public:
  // Writes the filter byte and the 3 × `width` filtered bytes of `row` at `out`, which must
  // have room for 3 × `width` + 2 bytes (the last is scratch). `above` is the row above, or
  // null for the first row; `width` is at least 1.
  void FilterRow(const std::uint32_t* row, const std::uint32_t* above, int width,
                 std::uint8_t* out);

 private:
  // 16 zero bytes before each row, the pixel to the left of the first; `width` and
  // 16 bytes of room after.
  void Unpack(const std::uint32_t* words, std::vector<std::uint8_t>& bytes);

  int width_ = 0;
  std::vector<std::uint8_t> row_, above_;
  const std::uint32_t* unpacked_row_ = nullptr;  // the words row_ holds
};
