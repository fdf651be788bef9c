#include "engine/plane_access.h"

#include <string>

#include "platform/core/exception.h"

namespace {

template <class Word>
PixelPlane<Word> PlaneOf(Word* row0, Word* row1, const TBitmap& bitmap) {
  using Byte = typename PixelPlane<Word>::Byte;
  PixelPlane<Word> plane;
  plane.row0 = reinterpret_cast<Byte*>(row0);
  plane.step = reinterpret_cast<Byte*>(row0) - reinterpret_cast<Byte*>(row1);
  plane.width = static_cast<std::size_t>(bitmap.Width());
  plane.height = static_cast<std::size_t>(bitmap.Height());
  return plane;
}

}  // namespace

void CheckEnlargementSize(unsigned factor, long long source_width, long long source_height,
                          long long destination_width, long long destination_height) {
  // Widened, so that no size can overflow the comparison.
  if (destination_width != factor * source_width || destination_height != factor * source_height)
    throw EInvalidArgument("Destination bitmap is not " + std::to_string(factor) +
                           " times the width and height of the source");
}

ExpansionPlanes AccessPlanes(TBitmap& destination, const TBitmap& source, unsigned factor) {
  // The four row requests come first: a bitmap of fewer than two rows fails here with the
  // bitmap's own error, before any check below and before any pixel is touched.
  std::uint32_t* destination_row0 = destination.ScanLine(0);
  std::uint32_t* destination_row1 = destination.ScanLine(1);
  const std::uint32_t* source_row0 = source.ScanLine(0);
  const std::uint32_t* source_row1 = source.ScanLine(1);

  // Every pass needs a right-hand neighbour in the first source column.
  if (source.Width() < 2)
    throw EInvalidArgument("Source bitmap is less than 2 pixels wide");
  if (destination.PixelFormat() != pf32bit)
    throw EInvalidArgument("Destination bitmap is not 32 bits per pixel");
  CheckEnlargementSize(factor, source.Width(), source.Height(), destination.Width(),
                       destination.Height());

  return {PlaneOf(destination_row0, destination_row1, destination),
          PlaneOf(source_row0, source_row1, source)};
}
