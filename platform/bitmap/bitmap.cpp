/*
 * Holds a picture as 32-bit pixel words in a PixelMemory block that is kept and reused whenever a
 * new size fits it. SetSize checks the pixel budget first, then either replaces the block or
 * reuses it, exposing it when TakeMemory left it still zero and zeroing it otherwise. ScanLine
 * turns a picture row into a word offset in the block through the row order, throwing for rows
 * outside 0 to Height − 1.
 */
#include "platform/bitmap/bitmap.h"

#include <utility>

#include "platform/bitmap/pixel_budget.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

TBitmap::TBitmap(TRowOrder order) : row_order_(order) {}

TBitmap::~TBitmap() = default;

// row_order_ has no default member initializer, so it is set here before move assignment copies
// the rest.
TBitmap::TBitmap(TBitmap&& other) noexcept : row_order_(other.row_order_) {
  *this = std::move(other);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other)
    return *this;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  pixel_format_ = other.pixel_format_;
  row_order_ = other.row_order_;
  pages_ = other.pages_;
  memory_ = std::move(other.memory_);
  memory_unused_ = std::exchange(other.memory_unused_, false);
  return *this;
}

void TBitmap::SetWidth(int width) {
  SetSize(width, height_);
}

void TBitmap::SetHeight(int height) {
  SetSize(width_, height);
}

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0)
    throw EInvalidArgument("Invalid bitmap size");
  if (width == width_ && height == height_)
    return;
  // Both checks run before any member changes, so a throw leaves the bitmap as it was.
  CheckPixelBudget(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  const std::size_t bytes =
      CheckedPixelBytes(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  // A block made with another page kind than pages_ now asks for is replaced even where it is
  // large enough.
  if (bytes > memory_.size() || memory_.Pages() != pages_) {
    memory_ = PixelMemory(bytes, pages_);  // zeroed; the old block goes only once this exists
  } else if (bytes > 0) {
    if (memory_unused_)
      memory_.Expose(bytes);
    else
      memory_.Zero(bytes);
  }
  // A 0 × 0 size hands out no pixels, so a block taken by TakeMemory stays marked unused for the
  // next SetSize.
  if (bytes > 0)
    memory_unused_ = false;
  width_ = width;
  height_ = height;
}

void TBitmap::TakeMemory(PixelMemory memory) {
  if (memory.size() <= memory_.size())
    return;
  memory_ = std::move(memory);
  memory_unused_ = true;
  width_ = 0;
  height_ = 0;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pf32bit && pixel_format_ != pf32bit && pixel_format_ != pfDevice) {
    // Conversion to 32 bits per pixel gives colour words with a top byte of 0. Only words
    // that have one are written: pages no row reached stay uncommitted.
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    for (std::size_t i = 0; i < count; ++i) {
      if (Pixels()[i] > 0x00FFFFFFu)
        Pixels()[i] &= 0x00FFFFFFu;
    }
  }
  pixel_format_ = format;
}

std::size_t TBitmap::RowIndex(int row) const {
  if (row < 0 || row >= height_)
    throw EInvalidGraphicOperation("Scan line index out of range");
  // With height 10 in BottomUp order, row 0 is stored row 9 and starts at word 9 × width.
  const std::size_t stored_row = row_order_ == TRowOrder::BottomUp
                                     ? static_cast<std::size_t>(height_ - 1 - row)
                                     : static_cast<std::size_t>(row);
  return stored_row * static_cast<std::size_t>(width_);
}

std::uint32_t* TBitmap::ScanLine(int row) {
  return Pixels() + RowIndex(row);
}

const std::uint32_t* TBitmap::ScanLine(int row) const {
  return Pixels() + RowIndex(row);
}
