#pragma once
// One band of a PNG file's 8-bit RGB image data: its rows filtered, each with the filter
// that suits it, and deflated as a stream of its own, ended by a sync flush (the last band by the
// final block), so that the bands joined in order are one zlib stream. Where the bands begin
// follows from the picture's width and height alone, so the bytes do not depend on who makes them:
// the whole-picture writer, or the row-streamed one.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/codecs/png/png_row_filter.h"

inline constexpr std::uint8_t kPngZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest

struct PngBandLayout {
  PngBandLayout(int width, int height);

  int width;
  int height;
  std::size_t row_bytes;  // filter byte and three bytes a pixel
  int band_rows;
  int bands;
};

// A band's IDAT chunks, from its compression until they are written.
struct CompressedPngBand {
  std::vector<std::uint8_t> chunks;
  uLong adler = 1;  // of the band's filtered rows
  std::size_t filtered_bytes = 0;
};

// Row `row` of the picture, for rows of the band and the one above it.
using PngBandRow = std::function<const std::uint32_t*(int row)>;

// One thread's compressor: its buffers grow to the largest band and serve every band the
// thread takes. Nothing is allocated before the first band.
class PngBandCompressor {
 public:
  PngBandCompressor();
  ~PngBandCompressor();
  PngBandCompressor(PngBandCompressor&&) noexcept;
  PngBandCompressor& operator=(PngBandCompressor&&) noexcept;

  // Filters and deflates band `band` into `out`. EOutOfMemory when memory cannot be had.
  void Compress(const PngBandRow& row_at, const PngBandLayout& layout, int band,
                CompressedPngBand& out);

 private:
  std::size_t Deflate(bool last);

  PngRowFilter row_filter_;
  std::vector<std::uint8_t> filtered_;
  std::vector<std::uint8_t> compressed_;
  std::unique_ptr<std::uint8_t[]> level_buffer_;
  std::size_t filtered_bytes_ = 0;
};

// Adds the Adler-32 of a band to that of the bands before it.
uLong CombinePngAdler(uLong before, const CompressedPngBand& band);
