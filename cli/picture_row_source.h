#pragma once
// The source rows that a streamed enlargement takes its bands from: a picture held whole, or
// a window of rows that a reader decodes as the bands ask for them.

#include <cstddef>

#include "cli/band_buffer.h"
#include "engine/pixel_plane.h"
#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_memory.h"

class PictureRowReader;

class PictureRowSource {
 public:
  virtual ~PictureRowSource() = default;
  // Source rows `band` and the row after it where the picture goes on, readable once this
  // returns: a plane whose row 0 is row band.first, valid until the next call.
  virtual SourcePlane BandRows(RowRange band) = 0;
};

// A picture read whole: bands in any order, as often as asked.
class WholePictureRows : public PictureRowSource {
 public:
  explicit WholePictureRows(const TBitmap& picture) : picture_(picture) {}
  SourcePlane BandRows(RowRange band) override;

 private:
  const TBitmap& picture_;
};

// Rows decoded as bands from the top down ask for them, each band beginning where the one
// before it ended: only a band's rows and the row after it are held, that row kept as the
// next band's first. The rows lie in memory in `order`, the destination's: a pass that walks
// both planes the same way through memory runs up to 1.5 times as fast on narrow pictures.
class DecodedRowWindow : public PictureRowSource {
 public:
  using Order = ExpansionBandBuffer::Order;
  // Room for `rows` rows of `reader`'s picture: a band's rows and the one after it. The reader
  // is started and outlives the window. EOutOfMemory.
  DecodedRowWindow(PictureRowReader& reader, std::size_t rows, Order order);
  // Bytes the window of `rows` rows of a picture `width` pixels wide takes.
  static std::size_t BytesFor(std::size_t width, std::size_t rows);
  // EInvalidArgument for a band that does not go on from the last one or is larger than the
  // window.
  SourcePlane BandRows(RowRange band) override;

 private:
  std::byte* Slot(std::size_t index) const;
  // The lowest address of slots [first, first + count).
  std::byte* SlotsStart(std::size_t first, std::size_t count) const;

  PictureRowReader& reader_;
  std::size_t width_ = 0;
  std::size_t height_ = 0;
  std::size_t capacity_ = 0;
  Order order_;
  PixelMemory memory_;
  // Rows [held_first_, held_end_) of the picture lie in the window's slots from 0 on.
  std::size_t held_first_ = 0;
  std::size_t held_end_ = 0;
};
