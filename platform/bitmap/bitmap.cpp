#include "platform/bitmap/bitmap.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <utility>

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

namespace {

// Large zeroed blocks come from the system as pages that are mapped only when first
// written. Writing one byte of each page now maps them here, so that a later pass over the
// picture (the timed enlargement) does not pay for the page faults.
void TouchEveryPage(void* block, std::size_t bytes) {
  static const std::size_t page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  volatile unsigned char* bytes_of_block = static_cast<unsigned char*>(block);
  for (std::size_t offset = 0; offset < bytes; offset += page_size)
    bytes_of_block[offset] = 0;
}

}  // namespace

void TBitmap::FreeDeleter::operator()(std::uint32_t* p) const {
  std::free(p);
}

TBitmap::TBitmap(TRowOrder order) : row_order_(order) {}

TBitmap::~TBitmap() = default;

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
  pixels_ = std::move(other.pixels_);
  capacity_bytes_ = std::exchange(other.capacity_bytes_, 0);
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
  const std::size_t bytes =
      CheckedPixelBytes(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  if (bytes > MaxBitmapBytes())
    throw EOutOfMemory();
  if (bytes > capacity_bytes_) {
    // Growing a large block remaps the pages it already has, so only the new ones fault in.
    void* grown = std::realloc(pixels_.get(), bytes);
    if (!grown)
      throw EOutOfMemory();
    pixels_.release();
    pixels_.reset(static_cast<std::uint32_t*>(grown));
    TouchEveryPage(static_cast<unsigned char*>(grown) + capacity_bytes_, bytes - capacity_bytes_);
    capacity_bytes_ = bytes;
  }
  if (bytes > 0)
    std::memset(pixels_.get(), 0, bytes);
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pf32bit && pixel_format_ != pf32bit && pixel_format_ != pfDevice) {
    // Conversion to 32 bits per pixel gives colour words with a top byte of 0.
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    for (std::size_t i = 0; i < count; ++i)
      pixels_[i] &= 0x00FFFFFFu;
  }
  pixel_format_ = format;
}

std::size_t TBitmap::RowIndex(int row) const {
  if (row < 0 || row >= height_)
    throw EInvalidGraphicOperation("Scan line index out of range");
  const std::size_t stored_row = row_order_ == TRowOrder::BottomUp
                                     ? static_cast<std::size_t>(height_ - 1 - row)
                                     : static_cast<std::size_t>(row);
  return stored_row * static_cast<std::size_t>(width_);
}

std::uint32_t* TBitmap::ScanLine(int row) {
  return pixels_.get() + RowIndex(row);
}

const std::uint32_t* TBitmap::ScanLine(int row) const {
  return pixels_.get() + RowIndex(row);
}
