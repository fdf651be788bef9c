/*
 * Builds the bytes of PNG chunks and the opening of a written file. AppendPngChunk adds a chunk's
 * length, type, data and CRC to the end of a byte vector. PngFileStart puts the signature in front
 * of an IHDR chunk made that way.
 */
#include "platform/codecs/png/png_chunk.h"

#include <isa-l/crc.h>

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

void AppendPngChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                    std::size_t size) {
  std::uint8_t length[4];
  PutBigEndian32(length, static_cast<std::uint32_t>(size));
  out.insert(out.end(), length, length + 4);
  // An offset rather than a pointer, because the inserts may move the buffer. The CRC covers the
  // type and the data but not the length.
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  // PNG's CRC is the reflected CRC-32 of zlib and gzip.
  std::uint8_t crc[4];
  PutBigEndian32(crc, crc32_gzip_refl(0, out.data() + type_at, 4 + size));
  out.insert(out.end(), crc, crc + 4);
}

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
  // The result is 33 bytes: 8 of signature, then 4 + 4 + 13 + 4 bytes of chunk.
  AppendPngChunk(bytes, "IHDR", header, sizeof header);
  return bytes;
}
