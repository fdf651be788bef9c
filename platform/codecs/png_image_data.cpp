#include "platform/codecs/png_image_data.h"

#include <isa-l/igzip_lib.h>
#include <omp.h>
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
// Bands from 256 KiB to 4 MiB give the same time and sizes within 0.1 %.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// ISA-L's level 1. On a photograph's enlargement level 0 is no faster and leaves a quarter
// more to store; levels 2 and 3 save under 1 %, level 3 for a third more time. Level 1
// still finds the runs of screenshots and drawings.
constexpr unsigned kLevel = 1;
constexpr std::uint32_t kLevelBufferBytes = ISAL_DEF_LVL1_DEFAULT;
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
// Slots for bands compressed ahead of the one being written, per thread.
constexpr int kSlotsPerThread = 3;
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

// A band's IDAT chunks, from its compression until they are written.
struct CompressedBand {
  std::vector<std::uint8_t> chunks;
  uLong adler = 1;  // of the band's filtered rows
  std::size_t filtered_bytes = 0;
  std::exception_ptr error;
};

// One thread's compressor: its buffers grow to the largest band and serve every band the
// thread takes. Nothing is allocated before the first band.
class BandCompressor {
 public:
  // Filters and deflates band `band` into `out`. EOutOfMemory when memory cannot be had.
  void Compress(const TBitmap& bitmap, const BandLayout& layout, int band, CompressedBand& out) {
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
    out.adler = isal_adler32(1, filtered_.data(), filtered_bytes_);
    out.filtered_bytes = filtered_bytes_;
    const std::size_t compressed = Deflate(band == layout.bands - 1);
    out.chunks.clear();
    for (std::size_t at = 0; at < compressed; at += kMaxPngChunkData) {
      AppendPngChunk(out.chunks, "IDAT", compressed_.data() + at,
                     std::min(kMaxPngChunkData, compressed - at));
    }
  }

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
  std::unique_ptr<std::uint8_t[]> level_buffer_;
  std::size_t filtered_bytes_ = 0;
};

}  // namespace

void MakePngImageData(const TBitmap& bitmap, const PngChunkWriter& write) {
  std::vector<std::uint8_t> chunk;
  AppendPngChunk(chunk, "IDAT", kZlibHeader, sizeof kZlibHeader);
  write(chunk);

  const BandLayout layout(bitmap);
  const int threads = std::min(omp_get_max_threads(), layout.bands);
  // Bands compressed but not yet written wait in these slots: a thread may run that far
  // ahead of the band being written, so that one slow band holds up no other thread.
  std::vector<CompressedBand> slots(static_cast<std::size_t>(kSlotsPerThread * threads));
  std::vector<BandCompressor> compressors(static_cast<std::size_t>(threads));
  uLong adler = 1;  // Adler-32 of nothing
  // The first error, of a band or of `write`; once there is one, no band is made or written.
  std::exception_ptr error;
  std::atomic<bool> failed = false;
  [[maybe_unused]] char write_turn = 0;  // orders the writes: each depends on the one before
  // Nothing may throw out of the tasks: errors are caught in them and rethrown here.
#pragma omp parallel num_threads(threads)
#pragma omp single
  for (int band = 0; band < layout.bands; ++band) {
    CompressedBand* const slot = &slots[static_cast<std::size_t>(band) % slots.size()];
#pragma omp task depend(out : slot[0])
    {
      if (!failed.load(std::memory_order_relaxed)) {
        try {
          compressors[static_cast<std::size_t>(omp_get_thread_num())].Compress(bitmap, layout, band,
                                                                               *slot);
        } catch (...) {
          slot->error = std::current_exception();
        }
      }
    }
#pragma omp task depend(in : slot[0]) depend(inout : write_turn)
    {
      if (!failed.load(std::memory_order_relaxed)) {
        try {
          if (slot->error)
            std::rethrow_exception(slot->error);
          write(slot->chunks);
          adler = adler32_combine(adler, slot->adler, static_cast<z_off_t>(slot->filtered_bytes));
        } catch (...) {
          error = std::current_exception();
          failed.store(true, std::memory_order_relaxed);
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
