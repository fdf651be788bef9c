#pragma once
// The rows of the result that a streamed enlargement holds: bands of source rows, the
// destination rows each one makes, and the buffers those rows are made in.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pixel_plane.h"
#include "platform/bitmap/pixel_memory.h"

// Rows [first, end) of a source or a destination.
struct RowRange {
  std::size_t first = 0;
  std::size_t end = 0;
};

// Destination rows [first, end) that source rows `band` make in the enlargement by `factor`
// (2 or 3) of a picture `source_height` rows high.
RowRange DestinationRowsOf(unsigned factor, std::size_t source_height, RowRange band);

// Bands of about `rows_per_band` source rows (at least 1) covering `source_height` rows (at
// least 2), top to bottom. The last band has at least two rows, so that no band is a lone
// bottom row.
std::vector<RowRange> SourceBandsOf(std::size_t source_height, std::size_t rows_per_band);

// Destination rows for bands of the enlargement. Rows lie top-down or bottom-up in memory;
// bottom-up, a band's rows read in memory order as a bottom-up BMP file holds them.
class ExpansionBandBuffer {
 public:
  enum class Order { TopDown, BottomUp };

  ExpansionBandBuffer() = default;
  // Room for bands of up to `rows` rows of `width` words, taken from the system when the
  // first band is asked for (Rows), once its source rows have arrived: a file that fails on
  // its first rows never costs the buffers.
  ExpansionBandBuffer(std::size_t width, std::size_t rows, Order order);

  std::size_t Width() const { return width_; }
  std::size_t RowBytes() const { return width_ * sizeof(std::uint32_t); }
  // The plane of `rows` rows (at most the capacity): its row 0 is the band's first row.
  // Resident before it is handed out, so that the timed pass meets no page fault.
  // EOutOfMemory the first time, when there is no room.
  DestinationPlane Rows(std::size_t rows) const;

 private:
  std::size_t width_ = 0;
  std::size_t capacity_ = 0;
  Order order_ = Order::TopDown;
  mutable PixelMemory memory_;
};
