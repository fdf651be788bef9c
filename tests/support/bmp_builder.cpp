/*
 * Assembles a BMP file from a BmpBuilder's fields in file order, writing the pixel offset and the
 * file size once everything before them is in place; multi-byte fields are little-endian.
 */
#include "tests/support/bmp_builder.h"

#include <algorithm>

namespace {

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> BmpBuilder::Bytes() const {
  const bool core = header_bytes == 12;
  // Room for every info header field; a header declared shorter is cut after them.
  std::vector<std::uint8_t> out(core ? 26 : 14 + std::max<std::uint32_t>(header_bytes, 40), 0);
  out[0] = 'B';
  out[1] = 'M';
  if (core) {
    Put32(out, 14, 12);
    // The core header holds 16-bit sizes, so only the low 16 bits of width and height are kept.
    Put16(out, 18, static_cast<std::uint32_t>(width));
    Put16(out, 20, static_cast<std::uint32_t>(height));
    Put16(out, 22, planes);
    Put16(out, 24, bits_per_pixel);
  } else {
    Put32(out, 14, header_bytes);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    Put16(out, 26, planes);
    Put16(out, 28, bits_per_pixel);
    // Offsets 38, 42 and 50 (resolutions and important colours) stay zero.
    Put32(out, 30, compression);
    Put32(out, 34, image_size.value_or(static_cast<std::uint32_t>(pixels.size())));
    Put32(out, 46, colors_used);
    out.resize(14 + header_bytes);
  }
  if (masks) {
    // Masks go at file offset 54: right after a 40-byte header, which is grown to make room, or
    // over the mask fields of a header of 52 bytes or more.
    if (header_bytes < 52)
      out.resize(14 + 52, 0);
    for (int i = 0; i < 3; ++i)
      Put32(out, 54 + 4 * i, (*masks)[i]);
  }
  for (std::uint32_t color : palette) {
    // Entries are stored blue, green, red from 0x00RRGGBB, with a zero fourth byte in info-header
    // files.
    out.push_back(static_cast<std::uint8_t>(color));
    out.push_back(static_cast<std::uint8_t>(color >> 8));
    out.push_back(static_cast<std::uint8_t>(color >> 16));
    if (!core)
      out.push_back(0);
  }
  out.insert(out.end(), gap.begin(), gap.end());
  Put32(out, 10, pixel_data_offset.value_or(static_cast<std::uint32_t>(out.size())));
  out.insert(out.end(), pixels.begin(), pixels.end());
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

std::vector<std::uint8_t> PaddedRows(const std::vector<std::vector<std::uint8_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    out.insert(out.end(), row.begin(), row.end());
    // Rounds the total up to a multiple of four; earlier rows already end on one, so a 5-byte row
    // gets 3 zeros.
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

BmpBuilder Rgb24Pattern(int width, int height, unsigned seed) {
  BmpBuilder file;
  file.width = width;
  file.height = height;
  // Width 5: 15 bytes rounded up to 16.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  file.pixels.resize(row_bytes * static_cast<std::size_t>(height < 0 ? -height : height));
  for (std::size_t i = 0; i < file.pixels.size(); ++i)
    file.pixels[i] = static_cast<std::uint8_t>((i * 131 + seed) >> 3);
  return file;
}
