#pragma once
// The layer's bitmap: a picture of 32-bit pixel words reached row by row.
//
// Pixels are always held as 32-bit words (blue, green, red, top byte in memory order).
// PixelFormat records the format the picture came in; setting pf32bit on a picture of
// another format converts it, which for words already held as colours clears the top bytes.

#include <cstddef>
#include <cstdint>

#include "platform/bitmap/pixel_memory.h"

enum TPixelFormat {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

// Where row 0 (the picture's top row) lies in memory.
enum class TRowOrder {
  BottomUp,  // row 0 at the highest address, as in a device-independent bitmap
  TopDown,   // row 0 at the lowest address
};

class TBitmap {
 public:
  explicit TBitmap(TRowOrder order = TRowOrder::BottomUp);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  // Moving hands over size, format, storage order, page kind and pixels: readers decode into a new
  // bitmap and move it into place only once the whole file has been read.
  // The bitmap moved from is left empty (0 × 0, no pixels).
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;
  ~TBitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A change of size gives a picture of zero words (earlier pixels are not kept) and keeps
  // the pixel format. Throws EOutOfMemory when the pixels cannot be allocated and
  // EInvalidArgument for a negative size; the bitmap is unchanged then. The pixels' pages
  // come as PixelPages() says.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);

  // How the pages of pixels allocated from here on are committed. OnFirstTouch (the
  // default) as rows are written, so that a picture being read costs what its decoded rows
  // do; AtOnce before the size is set, for a result whose every word a timed pass writes, so
  // that the pass pays no page faults.
  PixelPages Pages() const { return pages_; }
  void SetPages(PixelPages pages) { pages_ = pages; }
  // Bytes of pixel memory the bitmap holds: sizes up to this many bytes allocate nothing.
  std::size_t MemoryBytes() const { return memory_.size(); }
  // Takes `memory`, a block as PixelMemory makes it (zeroed, resident), for its pixels where
  // it is larger than the bitmap's own: the bitmap becomes 0 × 0 (its format kept) and its
  // next SetSize within the block neither allocates nor zeroes. A smaller block is dropped
  // and the bitmap left as it was.
  void TakeMemory(PixelMemory memory);

  TPixelFormat PixelFormat() const { return pixel_format_; }
  void SetPixelFormat(TPixelFormat format);

  TRowOrder RowOrder() const { return row_order_; }

  // Address of row `row`'s first pixel word; EInvalidGraphicOperation
  // "Scan line index out of range" unless 0 <= row < Height.
  std::uint32_t* ScanLine(int row);
  const std::uint32_t* ScanLine(int row) const;

  // Pixel word at (column, row), for code outside the hot paths; no range test beyond
  // the one of ScanLine.
  std::uint32_t Pixel(int column, int row) const { return ScanLine(row)[column]; }
  void SetPixel(int column, int row, std::uint32_t word) { ScanLine(row)[column] = word; }

 private:
  std::size_t RowIndex(int row) const;

  int width_ = 0;
  int height_ = 0;
  TPixelFormat pixel_format_ = pfDevice;
  TRowOrder row_order_;
  PixelPages pages_ = PixelPages::OnFirstTouch;
  PixelMemory memory_;          // kept when the picture shrinks
  bool memory_unused_ = false;  // memory_ still zero: no pixels of it were handed out
  std::uint32_t* Pixels() const { return static_cast<std::uint32_t*>(memory_.data()); }
};
