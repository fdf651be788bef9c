/*
 * Computes the size of the one stored BMP form and builds its 54-byte header. The size check runs
 * before any field is filled, so every 32-bit size field written afterwards holds its exact value.
 */
#include "platform/codecs/bmp/stored_bmp_header.h"

#include <string>

#include "platform/codecs/files/little_endian.h"
#include "platform/core/exception.h"

namespace {

std::uint64_t PixelBytes(int width, int height) {
  // Multiplied in 64 bits, so large sizes do not overflow int: 40000 × 30000 pixels gives
  // 4,800,000,000 bytes, which CheckStorableAsBmp then refuses.
  return 4 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

}  // namespace

std::uint64_t StoredBmpFileBytes(int width, int height) {
  return kStoredBmpHeaderBytes + PixelBytes(width, height);
}

void CheckStorableAsBmp(int width, int height) {
  const std::uint64_t bytes = StoredBmpFileBytes(width, height);
  if (bytes > kMaxBmpFileBytes) {
    throw EInvalidGraphicOperation("A BMP file of " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels would take " +
                                   std::to_string(bytes) + " bytes; the format holds at most " +
                                   std::to_string(kMaxBmpFileBytes));
  }
}

std::array<std::uint8_t, kStoredBmpHeaderBytes> StoredBmpHeader(int width, int height) {
  CheckStorableAsBmp(width, height);
  std::array<std::uint8_t, kStoredBmpHeaderBytes> header{};
  std::uint8_t* at = header.data();
  at[0] = 'B';
  at[1] = 'M';
  WriteU32(at + 2, static_cast<std::uint32_t>(StoredBmpFileBytes(width, height)));
  // Offset of the pixels: they follow the two headers directly, with no palette.
  WriteU32(at + 10, kStoredBmpHeaderBytes);
  // Size of the info header; the compression field at offset 30 stays 0 from the zeroed array,
  // which means uncompressed.
  WriteU32(at + 14, 40);
  WriteU32(at + 18, static_cast<std::uint32_t>(width));
  // A positive height marks the rows as stored bottom-up.
  WriteU32(at + 22, static_cast<std::uint32_t>(height));
  WriteU16(at + 26, 1);
  WriteU16(at + 28, 32);
  // Pixel bytes alone, the header's 54 excluded.
  WriteU32(at + 34, static_cast<std::uint32_t>(PixelBytes(width, height)));
  return header;
}
