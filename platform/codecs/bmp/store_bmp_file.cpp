/*
 * Writes a bitmap in the stored BMP form by handing its rows, bottom row first, to a BmpBandWriter
 * in chunks of about 256 KiB, then committing the file. Progress is reported after each chunk
 * except the last, and 1.0 only once Commit has returned.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/codecs/bmp/bmp_band_writer.h"
#include "platform/codecs/picture_files.h"

// Scan lines are copied byte for byte, so each 32-bit word's bytes match the file's little-endian
// order only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "pixel words are stored as in the file");

namespace {

constexpr std::size_t kChunkBytes = 1 << 18;

}  // namespace

void StoreBmpFile(const TBitmap& bitmap, const std::string& path, const WorkProgress& progress) {
  BmpBandWriter writer(path, bitmap.Width(), bitmap.Height());
  // Rows bottom first, gathered into chunks to keep the number of writes small.
  const std::size_t row_bytes = 4 * static_cast<std::size_t>(bitmap.Width());
  const std::size_t height = static_cast<std::size_t>(bitmap.Height());
  // With 4 bytes a pixel, a width of 1000 gives 4000-byte rows and 262144 / 4000 = 65 rows a
  // chunk; a width of 0 sends every row in one chunk, which the writer counts without writing
  // bytes.
  const std::size_t chunk_rows = row_bytes == 0 ? std::max<std::size_t>(height, 1)
                                                : std::max(kChunkBytes / row_bytes, std::size_t{1});
  std::vector<std::uint8_t> chunk;
  chunk.reserve(std::min(chunk_rows, height) * row_bytes);
  for (std::size_t done = 0; done < height;) {
    const std::size_t rows = std::min(chunk_rows, height - done);
    chunk.clear();
    for (std::size_t k = 0; k < rows; ++k) {
      const auto* words = reinterpret_cast<const std::uint8_t*>(
          bitmap.ScanLine(static_cast<int>(height - 1 - done - k)));
      chunk.insert(chunk.end(), words, words + row_bytes);
    }
    writer.WriteRows(chunk.data(), rows);
    done += rows;
    // The final step is reported after Commit, so 1.0 is never shown for a file that failed to be
    // put in place.
    if (done < height)
      ReportProgress(progress, static_cast<double>(done) / static_cast<double>(height));
  }
  writer.Commit();
  ReportProgress(progress, 1.0);
}
