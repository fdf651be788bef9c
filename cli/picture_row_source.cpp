/*
 * Gives a streamed enlargement its source rows band by band. WholePictureRows points into a
 * picture already in memory. DecodedRowWindow decodes rows from a reader into a fixed window as
 * the bands advance, moving the row two bands share to the window's start so that no row is
 * decoded twice. Both return a SourcePlane: the first row's address and the signed byte step from
 * one row to the next.
 */
#include "cli/picture_row_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/codecs/picture_row_reader.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

SourcePlane WholePictureRows::BandRows(RowRange band) {
  const auto height = static_cast<std::size_t>(picture_.Height());
  if (band.first >= band.end || band.end > height)
    throw EInvalidArgument("Source rows " + std::to_string(band.first) + " to " +
                           std::to_string(band.end) + " are no band of the picture");
  SourcePlane plane;
  plane.width = static_cast<std::size_t>(picture_.Width());
  // The band plus one row, cut at the picture's end: for a 40-row picture, rows 0 to 16 give 17
  // rows and rows 32 to 40 give 8.
  plane.height = std::min(band.end + 1, height) - band.first;
  const auto* first =
      reinterpret_cast<const std::byte*>(picture_.ScanLine(static_cast<int>(band.first)));
  plane.row0 = first;
  if (plane.height >= 2) {
    const auto* next =
        reinterpret_cast<const std::byte*>(picture_.ScanLine(static_cast<int>(band.first + 1)));
    // The step is row 0's address minus row 1's, the same sign DecodedRowWindow uses. A one-row
    // plane keeps its default step.
    plane.step = first - next;
  }
  return plane;
}

DecodedRowWindow::DecodedRowWindow(PictureRowReader& reader, std::size_t rows, Order order)
    : reader_(reader),
      width_(static_cast<std::size_t>(reader.Width())),
      height_(static_cast<std::size_t>(reader.Height())),
      capacity_(std::min(rows, height_)),
      order_(order),
      // Its pages come as rows are decoded into them, before any band is timed: a file that
      // fails on its first rows costs what it held.
      memory_(BytesFor(width_, capacity_), PixelPages::OnFirstTouch) {}

std::size_t DecodedRowWindow::BytesFor(std::size_t width, std::size_t rows) {
  return CheckedPixelBytes(width, rows);
}

std::byte* DecodedRowWindow::Slot(std::size_t index) const {
  // Bottom-up slots fill from the end of memory: with capacity 5, index 0 lies at place 4.
  const std::size_t place = order_ == Order::TopDown ? index : capacity_ - 1 - index;
  return static_cast<std::byte*>(memory_.data()) + place * width_ * sizeof(std::uint32_t);
}

std::byte* DecodedRowWindow::SlotsStart(std::size_t first, std::size_t count) const {
  // Bottom-up, the last slot of the run has the lowest address: slots 2 to 4 of 8 lie at places 5
  // to 3, so the run starts at Slot(4).
  return Slot(order_ == Order::TopDown ? first : first + count - 1);
}

SourcePlane DecodedRowWindow::BandRows(RowRange band) {
  const std::size_t end = std::min(band.end + 1, height_);
  // A band must start within the rows held, or just at their end, and must fit the window. On the
  // first call both are 0, so the first band must start at row 0.
  if (band.first >= band.end || band.end > height_ || band.first < held_first_ ||
      band.first > held_end_ || end - band.first > capacity_) {
    throw EInvalidArgument("Source rows " + std::to_string(band.first) + " to " +
                           std::to_string(band.end) + " do not go on from the rows read");
  }
  // The rows this band shares with the last one (its first row) move to the window's top.
  const std::size_t kept = held_end_ - band.first;
  // memmove, because the two runs may overlap. The move is skipped when the same band is asked for
  // again, since its rows are already in place.
  if (kept > 0 && band.first > held_first_)
    std::memmove(SlotsStart(0, kept), SlotsStart(band.first - held_first_, kept),
                 kept * width_ * sizeof(std::uint32_t));
  held_first_ = band.first;
  // Reading goes on from held_end_, so the reader is asked for rows strictly in order.
  for (held_end_ = band.first + kept; held_end_ < end; ++held_end_)
    reader_.ReadRow(reinterpret_cast<std::uint32_t*>(Slot(held_end_ - held_first_)));
  SourcePlane plane;
  plane.row0 = Slot(0);
  const auto row_bytes = static_cast<std::ptrdiff_t>(width_ * sizeof(std::uint32_t));
  plane.step = order_ == Order::TopDown ? -row_bytes : row_bytes;
  plane.width = width_;
  plane.height = end - band.first;
  return plane;
}
