#include "platform/codecs/png_image_data.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "platform/codecs/png_band_compressor.h"
#include "platform/codecs/png_chunk.h"

namespace {

// Slots for bands compressed ahead of the one being written, per thread.
constexpr int kSlotsPerThread = 3;

}  // namespace

void MakePngImageData(const TBitmap& bitmap, const PngChunkWriter& write) {
  std::vector<std::uint8_t> chunk;
  AppendPngChunk(chunk, "IDAT", kPngZlibHeader, sizeof kPngZlibHeader);
  write(chunk);

  const PngBandLayout layout(bitmap.Width(), bitmap.Height());
  const PngBandRow row_at = [&bitmap](int row) { return bitmap.ScanLine(row); };
  const int threads = std::min(omp_get_max_threads(), layout.bands);
  // Bands compressed but not yet written wait in these slots: a thread may run that far
  // ahead of the band being written, so that one slow band holds up no other thread.
  std::vector<CompressedPngBand> slots(static_cast<std::size_t>(kSlotsPerThread * threads));
  std::vector<PngBandCompressor> compressors(static_cast<std::size_t>(threads));
  uLong adler = 1;  // Adler-32 of nothing
  // The first error, of a band or of `write`; once there is one, no band is made or written.
  std::exception_ptr error;
  std::atomic<bool> failed = false;
  [[maybe_unused]] char write_turn = 0;  // orders the writes: each depends on the one before
  // Nothing may throw out of the tasks: errors are caught in them and rethrown here.
#pragma omp parallel num_threads(threads)
#pragma omp single
  for (int band = 0; band < layout.bands; ++band) {
    CompressedPngBand* const slot = &slots[static_cast<std::size_t>(band) % slots.size()];
#pragma omp task depend(out : slot[0])
    {
      if (!failed.load(std::memory_order_relaxed)) {
        try {
          compressors[static_cast<std::size_t>(omp_get_thread_num())].Compress(row_at, layout, band,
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
          adler = CombinePngAdler(adler, *slot);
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
