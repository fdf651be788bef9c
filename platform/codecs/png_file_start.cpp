/*
 * Builds the bytes that each PNG written here starts with: the eight-byte signature, then an IHDR
 * chunk holding the big-endian width and height, bit depth 8 and colour type 2.
 */
#include "platform/codecs/png_file_start.h"

#include "platform/codecs/png_chunk.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgb = 2;

}  // namespace

std::vector<std::uint8_t> PngFileStart(int width, int height) {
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
