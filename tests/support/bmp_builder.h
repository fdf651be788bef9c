#pragma once
// Small BMP files built byte by byte for the reader's tests: every header field can be set,
// and the pixel data are given exactly as they are stored.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct BmpBuilder {
  std::uint32_t header_bytes = 40;  // 12: OS/2 core header; 40 or more: info header
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bits_per_pixel = 24;
  std::uint32_t compression = 0;
  std::uint32_t colors_used = 0;
  std::optional<std::uint32_t> image_size;  // default: the size of `pixels`
  // Red, green, blue masks: after a 40-byte header when compression is 3, or inside a longer
  // header.
  std::optional<std::array<std::uint32_t, 3>> masks;
  std::vector<std::uint32_t> palette;              // 0x00RRGGBB, as 3-byte (core) or 4-byte entries
  std::optional<std::uint32_t> pixel_data_offset;  // default: right after the colour table
  std::vector<std::uint8_t> gap;                   // bytes between the table and the pixels
  std::vector<std::uint8_t> pixels;                // the pixel data as stored

  std::vector<std::uint8_t> Bytes() const;
};

// A 24-bit file `width` pixels wide and |height| high (negative: top-down), of bytes in a
// pattern that `seed` shifts.
BmpBuilder Rgb24Pattern(int width, int height, unsigned seed = 0);

// Uncompressed rows as stored, each padded with zeros to a whole number of 32-bit words.
std::vector<std::uint8_t> PaddedRows(const std::vector<std::vector<std::uint8_t>>& rows);
