#include "platform/codecs/png_image_data.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "platform/codecs/png_chunk.h"
#include "platform/codecs/png_row_filter.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

// About a megabyte of filtered rows per band: large enough that the sync flush between
// bands costs nothing, small enough that every core gets work on pictures of a few rows.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// ISA-L's fastest level that looks for repeats: as fast here as zlib's Huffman-only mode is
// a third as fast, and it still finds the runs of screenshots and drawings.
constexpr unsigned kLevel = 1;
constexpr std::uint32_t kLevelBufferBytes = ISAL_DEF_LVL1_DEFAULT;
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
// The input and output one call of the compressor is given, within its 32-bit counts.
constexpr std::size_t kMaxDeflateStep = std::size_t{1} << 30;

// Grows `buffer` to at least `size` bytes; a buffer used again is not cleared again.
void GrowTo(std::vector<std::uint8_t>& buffer, std::size_t size) {
  if (buffer.size() < size)
    buffer.resize(size);
}

struct BandLayout {
  explicit BandLayout(const TBitmap& bitmap)
      : width(bitmap.Width()),
        height(bitmap.Height()),
        row_bytes(CheckedAdd(CheckedMul(static_cast<std::size_t>(bitmap.Width()), 3), 1)),
        band_rows(static_cast<int>(
            std::clamp<std::size_t>(kBandBytes / row_bytes, 1, static_cast<std::size_t>(height)))),
        bands((height - 1) / band_rows + 1) {}

  int width;
  int height;
  std::size_t row_bytes;  // filter byte and three bytes a pixel
  int band_rows;
  int bands;
};

// One thread's compressor: its buffers grow to the largest band and serve every band the
// thread takes. Nothing is allocated before the first band.
class BandCompressor {
 public:
  // Filters and deflates band `band` into IDAT chunks, returned until the next call.
  // EOutOfMemory when memory cannot be had.
  std::span<const std::uint8_t> Compress(const TBitmap& bitmap, const BandLayout& layout,
                                         int band) {
    const int first_row = band * layout.band_rows;
    const int rows = std::min(layout.band_rows, layout.height - first_row);
    filtered_bytes_ = CheckedMul(layout.row_bytes, static_cast<std::size_t>(rows));
    GrowTo(filtered_, CheckedAdd(filtered_bytes_, 1));  // and the byte after the last row
    for (int i = 0; i < rows; ++i) {
      const int row = first_row + i;
      AverageFilterRow(bitmap.ScanLine(row), row > 0 ? bitmap.ScanLine(row - 1) : nullptr,
                       layout.width,
                       filtered_.data() + layout.row_bytes * static_cast<std::size_t>(i));
    }
    adler_ = isal_adler32(1, filtered_.data(), filtered_bytes_);
    const std::size_t compressed = Deflate(band == layout.bands - 1);
    chunks_.clear();
    for (std::size_t at = 0; at < compressed; at += kMaxPngChunkData) {
      AppendPngChunk(chunks_, "IDAT", compressed_.data() + at,
                     std::min(kMaxPngChunkData, compressed - at));
    }
    return chunks_;
  }

  // The Adler-32 of the last band's filtered rows, and their number of bytes.
  uLong Adler() const { return adler_; }
  std::size_t FilteredBytes() const { return filtered_bytes_; }

 private:
  // Deflates the filtered rows into compressed_, ended by a sync flush or, for the last
  // band, by the final block; returns the compressed size.
  std::size_t Deflate(bool last) {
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

  std::vector<std::uint8_t> filtered_;
  std::vector<std::uint8_t> compressed_;
  std::vector<std::uint8_t> chunks_;
  std::unique_ptr<std::uint8_t[]> level_buffer_;
  std::size_t filtered_bytes_ = 0;
  uLong adler_ = 1;
};

}  // namespace

void MakePngImageData(const TBitmap& bitmap, const PngChunkWriter& write) {
  std::vector<std::uint8_t> chunk;
  AppendPngChunk(chunk, "IDAT", kZlibHeader, sizeof kZlibHeader);
  write(chunk);

  const BandLayout layout(bitmap);
  uLong adler = 1;  // Adler-32 of nothing
  // The first error, of a band or of `write`; once there is one, no band is made or written.
  std::exception_ptr error;
  std::atomic<bool> failed = false;
  // Bands are taken in turn by whichever thread is free; each thread writes its band's chunks
  // when the bands before it are written. Nothing may throw out of the region: errors are
  // caught in it and rethrown here.
#pragma omp parallel if (layout.bands > 1)
  {
    BandCompressor compressor;
#pragma omp for schedule(dynamic) ordered
    for (int band = 0; band < layout.bands; ++band) {
      std::span<const std::uint8_t> chunks;
      std::exception_ptr band_error;
      if (!failed.load(std::memory_order_relaxed)) {
        try {
          chunks = compressor.Compress(bitmap, layout, band);
        } catch (...) {
          band_error = std::current_exception();
        }
      }
#pragma omp ordered
      {
        if (!failed.load(std::memory_order_relaxed)) {
          try {
            if (band_error)
              std::rethrow_exception(band_error);
            write(chunks);
            adler = adler32_combine(adler, compressor.Adler(),
                                    static_cast<z_off_t>(compressor.FilteredBytes()));
          } catch (...) {
            error = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
          }
        }
      }
    }
  }
  if (error)
    std::rethrow_exception(error);

  std::uint8_t trailer[4];
  PutBigEndian32(trailer, static_cast<std::uint32_t>(adler));
  chunk.clear();
  AppendPngChunk(chunk, "IDAT", trailer, sizeof trailer);
  write(chunk);
}
