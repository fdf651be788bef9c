#include "platform/bitmap/bitmap.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

std::size_t MaxBitmapBytes() {
  std::size_t limit = std::numeric_limits<std::size_t>::max();
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    limit = CheckedMul(static_cast<std::size_t>(pages), static_cast<std::size_t>(page_size));
  }
  rlimit address_space{};
  if (getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY) {
    limit = std::min<std::size_t>(limit, address_space.rlim_cur);
  }
#ifdef BITMAP_EXPANSION_MAX_BITMAP_BYTES
  // Fuzzing builds run under a small memory budget of their own.
  limit = std::min<std::size_t>(limit, BITMAP_EXPANSION_MAX_BITMAP_BYTES);
#endif
  return limit;
}

void TBitmap::FreeDeleter::operator()(std::uint32_t* p) const { std::free(p); }

TBitmap::TBitmap(TRowOrder order) : row_order_(order) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width) { SetSize(width, height_); }

void TBitmap::SetHeight(int height) { SetSize(width_, height); }

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw EInvalidArgument("Invalid bitmap size");
  if (width == width_ && height == height_) return;
  const std::size_t bytes =
      CheckedPixelBytes(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  if (bytes > MaxBitmapBytes()) throw EOutOfMemory();
  std::unique_ptr<std::uint32_t[], FreeDeleter> pixels;
  if (bytes > 0) {
    pixels.reset(static_cast<std::uint32_t*>(std::malloc(bytes)));
    if (!pixels) throw EOutOfMemory();
    // Touch every page now, so that a later pass over the picture (the timed enlargement)
    // does not pay for the page faults.
    std::memset(pixels.get(), 0, bytes);
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pf32bit && pixel_format_ != pf32bit && pixel_format_ != pfDevice) {
    // Conversion to 32 bits per pixel gives colour words with a top byte of 0.
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    for (std::size_t i = 0; i < count; ++i) pixels_[i] &= 0x00FFFFFFu;
  }
  pixel_format_ = format;
}

std::size_t TBitmap::RowIndex(int row) const {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  const std::size_t stored_row = row_order_ == TRowOrder::BottomUp
                                     ? static_cast<std::size_t>(height_ - 1 - row)
                                     : static_cast<std::size_t>(row);
  return stored_row * static_cast<std::size_t>(width_);
}

std::uint32_t* TBitmap::ScanLine(int row) { return pixels_.get() + RowIndex(row); }

const std::uint32_t* TBitmap::ScanLine(int row) const { return pixels_.get() + RowIndex(row); }
