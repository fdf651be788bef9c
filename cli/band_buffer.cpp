/*
 * Cuts a source height into bands and lays out the buffers the bands are enlarged into.
 * SourceBandsOf cuts the rows, DestinationRowsOf maps a band to its destination rows through
 * BandDestinationRows, and ExpansionBandBuffer hands out planes over memory it takes on the first
 * Rows call.
 */
#include "cli/band_buffer.h"

#include <algorithm>
#include <string>

#include "engine/expansion_bands.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

RowRange DestinationRowsOf(unsigned factor, std::size_t source_height, RowRange band) {
  const DestinationRows rows = BandDestinationRows(factor, band.first, band.end, source_height);
  return {rows.first, rows.last};
}

std::vector<RowRange> SourceBandsOf(std::size_t source_height, std::size_t rows_per_band) {
  // A request of zero is raised to 1 so that the loop below always advances.
  rows_per_band = std::max<std::size_t>(rows_per_band, 1);
  std::vector<RowRange> bands;
  for (std::size_t first = 0; first < source_height; first += rows_per_band)
    bands.push_back({first, std::min(first + rows_per_band, source_height)});
  // A last band of one row joins the one above it.
  if (bands.size() >= 2 && bands.back().end - bands.back().first == 1) {
    bands[bands.size() - 2].end = bands.back().end;
    bands.pop_back();
  }
  return bands;
}

ExpansionBandBuffer::ExpansionBandBuffer(std::size_t width, std::size_t rows, Order order)
    : width_(width), capacity_(rows), order_(order) {
  // The product is thrown away; only its overflow check matters, so an impossible size is refused
  // here rather than at the first Rows.
  CheckedMul(CheckedMul(width, sizeof(std::uint32_t)), rows);
}

DestinationPlane ExpansionBandBuffer::Rows(std::size_t rows) const {
  if (rows > capacity_)
    throw EInvalidArgument("A band of " + std::to_string(rows) + " rows is larger than its buffer");
  // memory_ is mutable, so this const call allocates once; with no width or capacity base stays
  // null.
  if (memory_.data() == nullptr && capacity_ > 0 && width_ > 0)
    memory_ = PixelMemory(RowBytes() * capacity_, PixelPages::AtOnce);
  auto* base = static_cast<std::byte*>(memory_.data());
  const auto row_bytes = static_cast<std::ptrdiff_t>(RowBytes());
  DestinationPlane plane;
  plane.width = width_;
  plane.height = rows;
  // Zero rows take this branch so that rows − 1 below cannot wrap around.
  if (order_ == Order::TopDown || rows == 0) {
    plane.row0 = base;
    plane.step = -row_bytes;
  } else {
    // The band's rows from its last up.
    plane.row0 = base + static_cast<std::ptrdiff_t>(rows - 1) * row_bytes;
    plane.step = row_bytes;
  }
  return plane;
}
