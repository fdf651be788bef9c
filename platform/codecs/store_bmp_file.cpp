#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/codecs/little_endian.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/replacing_file.h"

static_assert(std::endian::native == std::endian::little, "pixel words are stored as in the file");

namespace {

constexpr std::size_t kHeaderBytes = 54;
constexpr std::size_t kChunkBytes = 1 << 18;

// The file header and the 40-byte info header of an uncompressed 32-bit bottom-up picture.
// Sizes beyond 32 bits cannot be expressed in the format and are kept modulo 2^32.
void FillHeader(std::uint8_t* header, int width, int height) {
  const std::uint64_t pixel_bytes =
      4 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  std::memset(header, 0, kHeaderBytes);
  header[0] = 'B';
  header[1] = 'M';
  WriteU32(header + 2, static_cast<std::uint32_t>(kHeaderBytes + pixel_bytes));
  WriteU32(header + 10, kHeaderBytes);
  WriteU32(header + 14, 40);
  WriteU32(header + 18, static_cast<std::uint32_t>(width));
  WriteU32(header + 22, static_cast<std::uint32_t>(height));
  WriteU16(header + 26, 1);
  WriteU16(header + 28, 32);
  WriteU32(header + 34, static_cast<std::uint32_t>(pixel_bytes));
}

}  // namespace

void StoreBmpFile(const TBitmap& bitmap, const std::string& path) {
  ReplacingFile file(path);
  std::uint8_t header[kHeaderBytes];
  FillHeader(header, bitmap.Width(), bitmap.Height());
  file.Write(header, kHeaderBytes);

  // Rows bottom first, gathered into chunks to keep the number of writes small.
  const std::size_t row_bytes = 4 * static_cast<std::size_t>(bitmap.Width());
  std::vector<std::uint8_t> chunk;
  chunk.reserve(std::max(kChunkBytes, row_bytes));
  for (int row = bitmap.Height() - 1; row >= 0 && row_bytes > 0; --row) {
    if (chunk.size() + row_bytes > chunk.capacity()) {
      file.Write(chunk.data(), chunk.size());
      chunk.clear();
    }
    const auto* words = reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(row));
    chunk.insert(chunk.end(), words, words + row_bytes);
  }
  file.Write(chunk.data(), chunk.size());
  file.Commit();
}
