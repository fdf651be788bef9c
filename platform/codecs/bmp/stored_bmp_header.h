#pragma once
// The header of the one BMP form that is written: uncompressed, 32 bits per pixel, rows
// bottom-up, 54 bytes before the pixels. Its size fields are 32 bits wide, so a picture
// whose file would be larger than 4 GiB − 1 cannot be written at all.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kStoredBmpHeaderBytes = 54;
inline constexpr std::uint64_t kMaxBmpFileBytes = 0xFFFFFFFF;

// Bytes of the file that holds a width × height picture, header included.
std::uint64_t StoredBmpFileBytes(int width, int height);

// EInvalidGraphicOperation naming the picture's size and its file's when that file would
// exceed kMaxBmpFileBytes; callers refuse such a picture before spending work on it.
void CheckStorableAsBmp(int width, int height);

// The file header and the 40-byte info header, every size exact; CheckStorableAsBmp first.
std::array<std::uint8_t, kStoredBmpHeaderBytes> StoredBmpHeader(int width, int height);
