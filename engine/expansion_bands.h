#pragma once
// The enlargement of a band of source rows: the destination rows that the band owns, exactly
// as the whole-picture enlargement writes them, so that a caller can hold a few bands of the
// result instead of all of it. Consecutive bands own consecutive destination rows, and bands
// that cover the source cover the destination once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pixel_plane.h"
#include "platform/bitmap/pixel_memory.h"

struct FastRowKernels;
struct PassOptions;

// Rows [first, end) of a source or a destination.
struct RowRange {
  std::size_t first = 0;
  std::size_t end = 0;
};

// Destination rows [first, end) that `band` owns in the enlargement by `factor` (2 or 3) of a
// picture `source_height` rows high: 2a to 2b − 1 two-fold; 3a + 1 to 3b three-fold, with row
// 0 in the first band and the last two rows in the last one.
RowRange DestinationRowsOf(unsigned factor, std::size_t source_height, RowRange band);

// Bands of about `rows_per_band` source rows (at least 1) covering `source_height` rows (at
// least 2), top to bottom. The last band has at least two rows: the enlargement of a band
// needs the row after it, or a second row of its own at the bottom of the picture.
std::vector<RowRange> SourceBandsOf(std::size_t source_height, std::size_t rows_per_band);

// Destination rows for bands of the enlargement, with the rows of room above and below them
// that the enlargement uses as scratch. Rows lie top-down or bottom-up in memory; bottom-up,
// the owned rows of a band read in memory order as a bottom-up BMP file holds them.
class ExpansionBandBuffer {
 public:
  enum class Order { TopDown, BottomUp };

  ExpansionBandBuffer() = default;
  // Room for bands of up to `rows` owned rows of `width` words. EOutOfMemory.
  ExpansionBandBuffer(std::size_t width, std::size_t rows, Order order);

  std::size_t Width() const { return width_; }
  std::size_t RowBytes() const { return width_ * sizeof(std::uint32_t); }
  // The plane of `rows` owned rows (at most the capacity): its row 0 is the band's first row.
  DestinationPlane Rows(std::size_t rows) const;
  // The bytes of `rows` owned rows in memory order: the last row first when bottom-up.
  const std::uint8_t* Bytes(std::size_t rows) const;

 private:
  std::size_t width_ = 0;
  std::size_t capacity_ = 0;
  Order order_ = Order::TopDown;
  PixelMemory memory_;
};

// Writes the destination rows that `band` owns (DestinationRowsOf) of the enlargement of
// `source` by 2 (3) into `rows`, a plane of that many rows from an ExpansionBandBuffer. The
// source must be at least 2 × 2 and the band as SourceBandsOf makes them.
void ExpandBand2x(const DestinationPlane& rows, const SourcePlane& source, RowRange band);
void ExpandBand3x(const DestinationPlane& rows, const SourcePlane& source, RowRange band);

// The same with the given kernels and pass options, as the tests run every set.
void ExpandBandWith(unsigned factor, const DestinationPlane& rows, const SourcePlane& source,
                    RowRange band, const FastRowKernels& kernels, const PassOptions& options);
