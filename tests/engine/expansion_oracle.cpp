/*
 * Works out what each enlarged destination word must be by calling the cell routines directly,
 * without any passes. The two-fold picture walks the source pixels and fills each 2×2 block. The
 * three-fold picture walks the destination positions and maps each one back to a source pixel and
 * an offset.
 */
#include "expansion_oracle.h"

#include "engine/expansion_unit.h"

Picture ExpectedExpand2x(const Picture& source) {
  const std::size_t w = source.width, h = source.height;
  Picture result(2 * w, 2 * h);
  for (std::size_t r = 0; r < h; ++r)
    for (std::size_t c = 0; c < w; ++c) {
      const PixelWord p = source.At(c, r);
      const bool last_column = c == w - 1, last_row = r == h - 1;
      PixelWord right_blend = p, below_blend = p, diagonal = p;
      // Only a pixel with both a right and a lower neighbour gets the full cell. On the last
      // column only the downward mix exists, and the diagonal repeats it; on the last row only the
      // rightward mix exists. The final corner copies p into all four words.
      if (!last_column && !last_row) {
        PixelWord block[3];
        Cell2x(block, p, source.At(c + 1, r), source.At(c, r + 1), source.At(c + 1, r + 1));
        right_blend = block[0];
        below_blend = block[1];
        diagonal = block[2];
      } else if (!last_row) {
        HalfMix(below_blend, p, source.At(c, r + 1));
        diagonal = below_blend;
      } else if (!last_column) {
        HalfMix(right_blend, p, source.At(c + 1, r));
        diagonal = right_blend;
      }
      result.At(2 * c, 2 * r) = p;
      result.At(2 * c + 1, 2 * r) = right_blend;
      result.At(2 * c, 2 * r + 1) = below_blend;
      result.At(2 * c + 1, 2 * r + 1) = diagonal;
    }
  return result;
}

namespace {

// Source index and offset (0, 1 or 2 past the placed pixel) of a destination row or
// column; the first repeats the second and the last repeats the one before it.
struct Place {
  std::size_t source;
  std::size_t offset;
};

// Clamping both ends makes a nonzero offset occur only before the last source index, so `c + 1`
// and `r + 1` stay in range. With 4 source rows, 0 maps to source 0 offset 0, 8 to source 2 offset
// 1, and 11 to source 3 offset 0.
Place PlaceOf(std::size_t destination, std::size_t source_size) {
  if (destination == 0)
    destination = 1;
  if (destination == 3 * source_size - 1)
    destination = 3 * source_size - 2;
  return {(destination - 1) / 3, (destination - 1) % 3};
}

}  // namespace

Picture ExpectedExpand3x(const Picture& source) {
  const std::size_t w = source.width, h = source.height;
  Picture result(3 * w, 3 * h);
  for (std::size_t row = 0; row < 3 * h; ++row)
    for (std::size_t column = 0; column < 3 * w; ++column) {
      const auto [r, i] = PlaceOf(row, h);
      const auto [c, j] = PlaceOf(column, w);
      const PixelWord p = source.At(c, r);
      PixelWord word = p;
      PixelWord pair[2];
      if (i == 0 && j != 0) {
        ThirdMix(pair, p, source.At(c + 1, r));
        word = pair[j - 1];
      } else if (i != 0 && j == 0) {
        ThirdMix(pair, p, source.At(c, r + 1));
        word = pair[i - 1];
      } else if (i != 0 && j != 0) {
        PixelWord block[8];
        Cell3x(block, p, source.At(c + 1, r), source.At(c, r + 1), source.At(c + 1, r + 1));
        // The four-weight words sit at block 3 and 4 for offset row 1, and at 6 and 7 for offset
        // row 2.
        static constexpr int kIndex[2][2] = {{3, 4}, {6, 7}};
        word = block[kIndex[i - 1][j - 1]];
      }
      result.At(column, row) = word;
    }
  return result;
}
