#include "engine/expansion_bands.h"

#include <algorithm>
#include <string>

#include "engine/fast_passes.h"
#include "engine/fast_row_kernels.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

// A band is enlarged as a picture of its own: its rows and the one row after it (none at the
// bottom of the picture). Each destination row pair depends only on the two source rows it
// lies between, so the band's own rows come out as in the whole picture. What differs lies
// at the band-local edges: the local bottom rows (two, from the row after the band) and, three-
// fold, the local row 0 (a copy of row 1); they land in the scratch rows around the band.

namespace {

constexpr std::size_t kRowsAbove = 1;
constexpr std::size_t kRowsBelow = 2;

struct BandPlanes {
  ExpansionPlanes planes;
  std::size_t owned_rows;
};

BandPlanes PlanesOfBand(unsigned factor, const DestinationPlane& rows, const SourcePlane& source,
                        RowRange band) {
  if (factor != 2 && factor != 3)
    throw EInvalidArgument("The factor must be 2 or 3");
  const std::size_t local_end = std::min(band.end + 1, source.height);
  if (source.width < 2 || source.height < 2 || band.first >= band.end || band.end > source.height ||
      local_end - band.first < 2)
    throw EInvalidArgument("The band " + std::to_string(band.first) + " to " +
                           std::to_string(band.end) + " cannot be enlarged on its own");
  const RowRange owned = DestinationRowsOf(factor, source.height, band);
  if (rows.height != owned.end - owned.first || rows.width != factor * source.width)
    throw EInvalidArgument("The band's destination rows are not the rows the band owns");

  SourcePlane local = source;
  local.row0 = source.row0 - static_cast<std::ptrdiff_t>(band.first) * source.step;
  local.height = local_end - band.first;
  // Three-fold, a band below the first begins at local row 1: local row 0 is scratch.
  const std::size_t rows_before = factor == 3 && band.first > 0 ? 1 : 0;
  DestinationPlane destination = rows;
  destination.row0 = rows.row0 + static_cast<std::ptrdiff_t>(rows_before) * rows.step;
  destination.height = factor * local.height;
  return {{destination, local}, owned.end - owned.first};
}

}  // namespace

RowRange DestinationRowsOf(unsigned factor, std::size_t source_height, RowRange band) {
  if (factor == 2)
    return {2 * band.first, 2 * band.end};
  return {band.first == 0 ? 0 : 3 * band.first + 1,
          band.end == source_height ? 3 * source_height : 3 * band.end + 1};
}

std::vector<RowRange> SourceBandsOf(std::size_t source_height, std::size_t rows_per_band) {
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
    : width_(width),
      capacity_(rows),
      order_(order),
      memory_(CheckedMul(CheckedMul(width, sizeof(std::uint32_t)),
                         CheckedAdd(rows, kRowsAbove + kRowsBelow))) {}

DestinationPlane ExpansionBandBuffer::Rows(std::size_t rows) const {
  if (rows > capacity_)
    throw EInvalidArgument("A band of " + std::to_string(rows) + " rows is larger than its buffer");
  auto* base = static_cast<std::byte*>(memory_.data());
  const auto row_bytes = static_cast<std::ptrdiff_t>(RowBytes());
  DestinationPlane plane;
  plane.width = width_;
  plane.height = rows;
  if (order_ == Order::TopDown) {
    plane.row0 = base + kRowsAbove * row_bytes;
    plane.step = -row_bytes;
  } else {
    // The rows below the band first in memory, then the band's rows from its last up.
    plane.row0 = base + static_cast<std::ptrdiff_t>(kRowsBelow + rows - 1) * row_bytes;
    plane.step = row_bytes;
  }
  return plane;
}

const std::uint8_t* ExpansionBandBuffer::Bytes(std::size_t rows) const {
  const DestinationPlane plane = Rows(rows);
  const std::byte* first = order_ == Order::TopDown || rows == 0
                               ? plane.row0
                               : plane.row0 - static_cast<std::ptrdiff_t>(rows - 1) * plane.step;
  return reinterpret_cast<const std::uint8_t*>(first);
}

void ExpandBand2x(const DestinationPlane& rows, const SourcePlane& source, RowRange band) {
  FastExpand2xPasses(PlanesOfBand(2, rows, source, band).planes);
}

void ExpandBand3x(const DestinationPlane& rows, const SourcePlane& source, RowRange band) {
  FastExpand3xPasses(PlanesOfBand(3, rows, source, band).planes);
}

void ExpandBandWith(unsigned factor, const DestinationPlane& rows, const SourcePlane& source,
                    RowRange band, const FastRowKernels& kernels, const PassOptions& options) {
  const ExpansionPlanes planes = PlanesOfBand(factor, rows, source, band).planes;
  if (factor == 2)
    FastExpand2xPassesWith(planes, kernels, options);
  else
    FastExpand3xPassesWith(planes, kernels, options);
}
