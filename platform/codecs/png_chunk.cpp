/*
 * Writes PNG chunks in place at the end of a byte vector, with their big-endian numbers.
 */
#include "platform/codecs/png_chunk.h"

#include <zlib.h>

#include <algorithm>

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

void AppendPngChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                    std::size_t size) {
  const std::size_t start = out.size();
  // One resize makes room for 4 bytes of length, 4 of type, the data and 4 of CRC, so an empty
  // IEND takes 12.
  out.resize(start + 12 + size);
  std::uint8_t* chunk = out.data() + start;
  PutBigEndian32(chunk, static_cast<std::uint32_t>(size));
  for (int i = 0; i < 4; ++i)
    chunk[4 + i] = static_cast<std::uint8_t>(type[i]);
  if (size > 0)
    std::copy(data, data + size, chunk + 8);
  // The CRC starts from zlib's initial value and covers the type and the data, not the length.
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), chunk + 4, 4 + size);
  PutBigEndian32(chunk + 8 + size, static_cast<std::uint32_t>(crc));
}
