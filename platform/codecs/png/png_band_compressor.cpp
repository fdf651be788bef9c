#include "platform/codecs/png/png_band_compressor.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>

#include "platform/codecs/png/png_chunk.h"
#include "platform/codecs/png/png_row_filter.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

// About a megabyte of filtered rows per band: large enough that the sync flush between
// bands costs nothing, small enough that every core gets work on pictures of a few rows.
// Bands from 256 KiB to 4 MiB give the same time and sizes within 0.1 %.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// ISA-L's level 3, the smallest it makes. On a photograph's three-fold enlargement, rows
// filtered as they suit, it leaves 1.1 % less to store than level 1 (small pictures 1.1 %,
// level 2 0.9 % and 0.8 %), for 0.15 s more on 6000 × 4000 on all cores: still a seventh of
// the time of zlib's level 6 without filters. A larger level buffer saves under 0.01 %.
constexpr unsigned kLevel = 3;
constexpr std::uint32_t kLevelBufferBytes = ISAL_DEF_LVL3_DEFAULT;
// The input and output one call of the compressor is given, within its 32-bit counts.
constexpr std::size_t kMaxDeflateStep = std::size_t{1} << 30;

// Grows `buffer` to at least `size` bytes; a buffer used again is not cleared again.
void GrowTo(std::vector<std::uint8_t>& buffer, std::size_t size) {
  if (buffer.size() < size)
    buffer.resize(size);
}

}  // namespace

PngBandLayout::PngBandLayout(int width, int height)
    : width(width),
      height(height),
      row_bytes(CheckedAdd(CheckedMul(static_cast<std::size_t>(width), 3), 1)),
      band_rows(static_cast<int>(
          std::clamp<std::size_t>(kBandBytes / row_bytes, 1, static_cast<std::size_t>(height)))),
      bands((height - 1) / band_rows + 1) {}

PngBandCompressor::PngBandCompressor() = default;
PngBandCompressor::~PngBandCompressor() = default;
PngBandCompressor::PngBandCompressor(PngBandCompressor&&) noexcept = default;
PngBandCompressor& PngBandCompressor::operator=(PngBandCompressor&&) noexcept = default;

void PngBandCompressor::Compress(const PngBandRow& row_at, const PngBandLayout& layout, int band,
                                 CompressedPngBand& out) {
  const int first_row = band * layout.band_rows;
  const int rows = std::min(layout.band_rows, layout.height - first_row);
  filtered_bytes_ = CheckedMul(layout.row_bytes, static_cast<std::size_t>(rows));
  GrowTo(filtered_, CheckedAdd(filtered_bytes_, 1));  // and the byte after the last row
  const std::uint32_t* above = first_row > 0 ? row_at(first_row - 1) : nullptr;
  for (int i = 0; i < rows; ++i) {
    const std::uint32_t* row = row_at(first_row + i);
    row_filter_.FilterRow(row, above, layout.width,
                          filtered_.data() + layout.row_bytes * static_cast<std::size_t>(i));
    above = row;
  }
  out.adler = isal_adler32(1, filtered_.data(), filtered_bytes_);
  out.filtered_bytes = filtered_bytes_;
  const std::size_t compressed = Deflate(band == layout.bands - 1);
  out.chunks.clear();
  for (std::size_t at = 0; at < compressed; at += kMaxPngChunkData) {
    AppendPngChunk(out.chunks, "IDAT", compressed_.data() + at,
                   std::min(kMaxPngChunkData, compressed - at));
  }
}

// Deflates the filtered rows into compressed_, ended by a sync flush or, for the last band,
// by the final block; returns the compressed size.
std::size_t PngBandCompressor::Deflate(bool last) {
  if (!level_buffer_)
    level_buffer_ = std::make_unique<std::uint8_t[]>(kLevelBufferBytes);
  isal_zstream stream{};  // isal_deflate_init leaves some fields (avail_in) as they are
  isal_deflate_init(&stream);
  stream.level = kLevel;
  stream.level_buf = level_buffer_.get();
  stream.level_buf_size = kLevelBufferBytes;
  GrowTo(compressed_, CheckedAdd(filtered_bytes_ + filtered_bytes_ / 8, 1024));
  std::size_t read = 0;
  std::size_t written = 0;
  for (;;) {
    if (stream.avail_in == 0) {
      const std::size_t step = std::min(filtered_bytes_ - read, kMaxDeflateStep);
      stream.next_in = filtered_.data() + read;
      stream.avail_in = static_cast<std::uint32_t>(step);
      read += step;
    }
    const bool all_in = read == filtered_bytes_;
    stream.flush = all_in && !last ? SYNC_FLUSH : NO_FLUSH;
    stream.end_of_stream = all_in && last ? 1 : 0;
    stream.next_out = compressed_.data() + written;
    stream.avail_out =
        static_cast<std::uint32_t>(std::min(compressed_.size() - written, kMaxDeflateStep));
    const std::uint32_t room = stream.avail_out;
    if (isal_deflate(&stream) != COMP_OK)
      throw EOutOfMemory();
    written += room - stream.avail_out;
    const bool done = last ? stream.internal_state.state == ZSTATE_END
                           : all_in && stream.avail_in == 0 && stream.avail_out > 0;
    if (done)
      return written;
    if (compressed_.size() - written < 1024)
      compressed_.resize(CheckedMul(compressed_.size(), 2));
  }
}

uLong CombinePngAdler(uLong before, const CompressedPngBand& band) {
  return adler32_combine(before, band.adler, static_cast<z_off_t>(band.filtered_bytes));
}
