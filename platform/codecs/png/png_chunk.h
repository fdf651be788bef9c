#pragma once
// PNG chunks as bytes (a big-endian length, the four-letter type, the data and the CRC of
// type and data), and the start of every PNG file written.

#include <cstddef>
#include <cstdint>
#include <vector>

// The most data one chunk may hold: its length field counts at most 2^31 − 1 bytes.
inline constexpr std::size_t kMaxPngChunkData = 0x7FFFFFFF;

// Appends the chunk of `type` holding `size` bytes at `data` (at most kMaxPngChunkData).
void AppendPngChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
                    std::size_t size);

// `value` as four big-endian bytes at `out`.
void PutBigEndian32(std::uint8_t* out, std::uint32_t value);

// The start of every PNG file that is written: the signature and the header of an 8-bit RGB
// picture without interlacing.
std::vector<std::uint8_t> PngFileStart(int width, int height);
