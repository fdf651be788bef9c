#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/replacing_file.h"
#include "platform/codecs/stored_bmp_header.h"

static_assert(std::endian::native == std::endian::little, "pixel words are stored as in the file");

namespace {

constexpr std::size_t kChunkBytes = 1 << 18;

}  // namespace

void StoreBmpFile(const TBitmap& bitmap, const std::string& path, const WorkProgress& progress) {
  // Before the file is created: a picture too large for the format leaves nothing behind.
  const auto header = StoredBmpHeader(bitmap.Width(), bitmap.Height());
  ReplacingFile file(path);
  file.Write(header.data(), header.size());

  // Rows bottom first, gathered into chunks to keep the number of writes small.
  const std::size_t row_bytes = 4 * static_cast<std::size_t>(bitmap.Width());
  std::vector<std::uint8_t> chunk;
  chunk.reserve(std::max(kChunkBytes, row_bytes));
  for (int row = bitmap.Height() - 1; row >= 0 && row_bytes > 0; --row) {
    if (chunk.size() + row_bytes > chunk.capacity()) {
      file.Write(chunk.data(), chunk.size());
      chunk.clear();
      ReportProgress(progress, static_cast<double>(bitmap.Height() - 1 - row) / bitmap.Height());
    }
    const auto* words = reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(row));
    chunk.insert(chunk.end(), words, words + row_bytes);
  }
  file.Write(chunk.data(), chunk.size());
  file.Commit();
  ReportProgress(progress, 1.0);
}
