#include <cstdint>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/png_chunk.h"
#include "platform/codecs/png_image_data.h"
#include "platform/codecs/replacing_file.h"
#include "platform/core/exception.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgb = 2;

std::vector<std::uint8_t> SignatureAndHeader(int width, int height) {
  std::uint8_t header[13] = {};
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header + 4, static_cast<std::uint32_t>(height));
  header[8] = kBitDepth;
  header[9] = kColourTypeRgb;
  // Compression, filter method and interlacing stay 0: deflate, adaptive filters, none.
  std::vector<std::uint8_t> bytes(kSignature, kSignature + sizeof kSignature);
  AppendPngChunk(bytes, "IHDR", header, sizeof header);
  return bytes;
}

}  // namespace

void StorePngFile(const TBitmap& bitmap, const std::string& path) {
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw EPNG("PNG error: a picture without pixels cannot be stored as PNG");
  ReplacingFile file(path);
  const std::vector<std::uint8_t> start = SignatureAndHeader(bitmap.Width(), bitmap.Height());
  file.Write(start.data(), start.size());
  MakePngImageData(bitmap, [&file](std::span<const std::uint8_t> chunks) {
    file.Write(chunks.data(), chunks.size());
  });
  std::vector<std::uint8_t> end;
  AppendPngChunk(end, "IEND", nullptr, 0);
  file.Write(end.data(), end.size());
  file.Commit();
}
