// The two-fold passes: main pass, right-hand edge, corner, bottom row, in that order. Every
// destination word is written once; the destination is never read.

#include "engine/expansion_unit.h"
#include "engine/plane_access.h"
#include "engine/reference_passes.h"

namespace {

// Cells of the source pixels that have a right-hand and a lower neighbour.
void MainPass(const SourcePlane& source, const DestinationPlane& destination) {
  for (std::size_t r = 0; r + 1 < source.height; ++r) {
    const PixelWord* upper = source.Row(r);
    const PixelWord* lower = source.Row(r + 1);
    PixelWord* top = destination.Row(2 * r);
    PixelWord* bottom = destination.Row(2 * r + 1);
    PixelWord current = upper[0];
    PixelWord below = lower[0];
    for (std::size_t c = 0; c + 1 < source.width; ++c) {
      const PixelWord right = upper[c + 1];
      const PixelWord below_right = lower[c + 1];
      PixelWord block[3];
      Cell2x(block, current, right, below, below_right);
      top[2 * c] = current;
      top[2 * c + 1] = block[0];
      bottom[2 * c] = block[1];
      bottom[2 * c + 1] = block[2];
      current = right;
      below = below_right;
    }
  }
}

// The last source column, but for its last pixel, into destination columns E and E + 1.
void RightEdgePass(const SourcePlane& source, const DestinationPlane& destination) {
  const std::size_t last_column = source.width - 1;
  const std::size_t edge = destination.width - 2;
  PixelWord upper = source.Row(0)[last_column];
  for (std::size_t r = 0; r + 1 < source.height; ++r) {
    const PixelWord lower = source.Row(r + 1)[last_column];
    PixelWord* top = destination.Row(2 * r);
    PixelWord* bottom = destination.Row(2 * r + 1);
    top[edge] = top[edge + 1] = upper;
    PixelWord mix;
    HalfMix(mix, upper, lower);
    bottom[edge] = bottom[edge + 1] = mix;
    upper = lower;
  }
}

void Corner(const SourcePlane& source, const DestinationPlane& destination) {
  const PixelWord corner = source.Row(source.height - 1)[source.width - 1];
  const std::size_t edge = destination.width - 2;
  PixelWord* top = destination.Row(2 * source.height - 2);
  PixelWord* bottom = destination.Row(2 * source.height - 1);
  top[edge] = top[edge + 1] = bottom[edge] = bottom[edge + 1] = corner;
}

// The last source row, but for its last pixel, into the last two destination rows.
void BottomPass(const SourcePlane& source, const DestinationPlane& destination) {
  const PixelWord* last_row = source.Row(source.height - 1);
  PixelWord* top = destination.Row(2 * source.height - 2);
  PixelWord* bottom = destination.Row(2 * source.height - 1);
  PixelWord current = last_row[0];
  for (std::size_t c = 0; c + 1 < source.width; ++c) {
    const PixelWord right = last_row[c + 1];
    top[2 * c] = bottom[2 * c] = current;
    PixelWord mix;
    HalfMix(mix, current, right);
    top[2 * c + 1] = bottom[2 * c + 1] = mix;
    current = right;
  }
}

}  // namespace

void ReferenceExpand2xPasses(const ExpansionPlanes& planes) {
  MainPass(planes.source, planes.destination);
  RightEdgePass(planes.source, planes.destination);
  Corner(planes.source, planes.destination);
  BottomPass(planes.source, planes.destination);
}

void ReferenceExpand2x(TBitmap& destination, const TBitmap& source) {
  ReferenceExpand2xPasses(AccessPlanes(destination, source, 2));
}
