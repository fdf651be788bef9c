// The three-fold passes: cell pass, top-row copy, left-column copy, right strip, bottom strip,
// in that order. The two copies read back what the cell pass wrote; they also copy into
// D(0, E), D(0, E + 1) and D(3H - 2, 0) words that are not final yet, which the strips then
// overwrite.

#include "engine/expansion_unit.h"
#include "engine/plane_access.h"
#include "engine/reference_passes.h"

namespace {

// The source pixel at the centre of its 3 x 3 block, and the eight blends of its cell.
void CellPass(const SourcePlane& source, const DestinationPlane& destination) {
  for (std::size_t r = 0; r + 1 < source.height; ++r) {
    const PixelWord* upper = source.Row(r);
    const PixelWord* lower = source.Row(r + 1);
    PixelWord* row1 = destination.Row(3 * r + 1);
    PixelWord* row2 = destination.Row(3 * r + 2);
    PixelWord* row3 = destination.Row(3 * r + 3);
    PixelWord current = upper[0];
    PixelWord below = lower[0];
    for (std::size_t c = 0; c + 1 < source.width; ++c) {
      const PixelWord right = upper[c + 1];
      const PixelWord below_right = lower[c + 1];
      PixelWord block[8];
      Cell3x(block, current, right, below, below_right);
      const std::size_t column = 3 * c + 1;
      row1[column] = current;
      row1[column + 1] = block[0];
      row1[column + 2] = block[1];
      row2[column] = block[2];
      row2[column + 1] = block[3];
      row2[column + 2] = block[4];
      row3[column] = block[5];
      row3[column + 1] = block[6];
      row3[column + 2] = block[7];
      current = right;
      below = below_right;
    }
  }
}

void TopRowCopy(const DestinationPlane& destination) {
  PixelWord* row0 = destination.Row(0);
  const PixelWord* row1 = destination.Row(1);
  for (std::size_t column = 1; column < destination.width; ++column)
    row0[column] = row1[column];
}

void LeftColumnCopy(const DestinationPlane& destination) {
  for (std::size_t row = 0; row + 1 < destination.height; ++row) {
    PixelWord* line = destination.Row(row);
    line[0] = line[1];
  }
}

// The last source column into destination columns E and E + 1.
void RightStrip(const SourcePlane& source, const DestinationPlane& destination) {
  const std::size_t last_column = source.width - 1;
  const std::size_t edge = destination.width - 2;
  const auto put = [&](std::size_t row, PixelWord word) {
    PixelWord* line = destination.Row(row);
    line[edge] = line[edge + 1] = word;
  };
  PixelWord upper = source.Row(0)[last_column];
  put(0, upper);
  for (std::size_t r = 0; r + 1 < source.height; ++r) {
    const PixelWord lower = source.Row(r + 1)[last_column];
    PixelWord pair[2];
    ThirdMix(pair, upper, lower);
    put(3 * r + 1, upper);
    put(3 * r + 2, pair[0]);
    put(3 * r + 3, pair[1]);
    upper = lower;
  }
  put(3 * source.height - 2, upper);
}

// The last source row into the last two destination rows.
void BottomStrip(const SourcePlane& source, const DestinationPlane& destination) {
  const PixelWord* last_row = source.Row(source.height - 1);
  PixelWord* top = destination.Row(3 * source.height - 2);
  PixelWord* bottom = destination.Row(3 * source.height - 1);
  PixelWord current = last_row[0];
  top[0] = bottom[0] = current;
  for (std::size_t c = 0; c + 1 < source.width; ++c) {
    const PixelWord right = last_row[c + 1];
    PixelWord pair[2];
    ThirdMix(pair, current, right);
    top[3 * c + 1] = bottom[3 * c + 1] = current;
    top[3 * c + 2] = bottom[3 * c + 2] = pair[0];
    top[3 * c + 3] = bottom[3 * c + 3] = pair[1];
    current = right;
  }
  // Row 3H - 2 holds this word in columns E and E + 1 already, from the right strip.
  const std::size_t edge = destination.width - 2;
  bottom[edge] = bottom[edge + 1] = current;
}

}  // namespace

void ReferenceExpand3xPasses(const ExpansionPlanes& planes) {
  CellPass(planes.source, planes.destination);
  TopRowCopy(planes.destination);
  LeftColumnCopy(planes.destination);
  RightStrip(planes.source, planes.destination);
  BottomStrip(planes.source, planes.destination);
}

void ReferenceExpand3x(TBitmap& destination, const TBitmap& source) {
  ReferenceExpand3xPasses(AccessPlanes(destination, source, 3));
}
