/*
 * Decodes uncompressed BMP rows, given as bytes, into 32-bit scan lines. Indexed pixels go through
 * the palette, 16-bit pixels through a precomputed table of channel-mask results, 24-bit pixels
 * are widened, and 32-bit pixels are either masked or copied whole. Data that end early leave the
 * remaining rows and pixels untouched.
 */
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/codecs/bmp_pixels.h"
#include "platform/codecs/channel_mask.h"
#include "platform/codecs/little_endian.h"

static_assert(std::endian::native == std::endian::little, "pixel words are stored as in the file");

namespace {

// Indexed pixels of 1, 4 or 8 bits, most significant bits first within each byte.
template <int kBits>
void DecodeIndexedRow(std::uint32_t* out, const std::uint8_t* in, int pixels,
                      const std::array<std::uint32_t, 256>& palette) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int x = 0; x < pixels; ++x) {
    // Picks the pixel's bits from the top of its byte: with 4 bits, x = 3 lies in byte 1 with
    // shift 8 − 4 × 2 = 0, the low nibble; with 1 bit, x = 0 has shift 7.
    const int shift = 8 - kBits * (x % kPerByte + 1);
    out[x] = palette[(in[x / kPerByte] >> shift) & kMask];
  }
}

void DecodeRgbRow(std::uint32_t* out, const std::uint8_t* in, int pixels) {
  for (int x = 0; x < pixels; ++x, in += 3) {
    // File bytes come blue, green, red, so blue lands in the low byte and red in bits 16 to 23;
    // the top byte is 0.
    out[x] = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
             (static_cast<std::uint32_t>(in[2]) << 16);
  }
}

}  // namespace

void DecodeBmpRows(TBitmap& picture, const BmpLayout& layout, const std::uint8_t* data,
                   std::size_t size) {
  const std::size_t row_bytes = BmpRowBytes(layout.width, layout.bits_per_pixel);
  // A zero row size (no width) leaves nothing to decode.
  if (row_bytes == 0)
    return;
  // All three masks zero means the file gives no bit fields.
  const bool bit_fields = layout.masks != std::array<std::uint32_t, 3>{};
  const BitFieldPixels fields(layout.masks);
  // Every 16-bit value's word, looked up instead of computed per pixel.
  std::unique_ptr<std::uint32_t[]> words16;
  if (layout.bits_per_pixel == 16) {
    // 65536 words (256 KiB) computed once, so each 16-bit pixel costs one lookup instead of three
    // mask widenings.
    words16.reset(new std::uint32_t[65536]);
    for (std::uint32_t value = 0; value < 65536; ++value)
      words16[value] = fields.Word(value);
  }

  for (int stored_row = 0; stored_row < layout.height; ++stored_row) {
    const std::size_t start = static_cast<std::size_t>(stored_row) * row_bytes;
    // Rows beyond the data keep whatever the bitmap already held.
    if (start >= size)
      break;
    const std::size_t bytes = std::min(row_bytes, size - start);
    // Only whole pixels of a short row are decoded: 10 bytes at 24 bits give 80 / 24 = 3 pixels.
    const std::size_t whole_pixels = bytes * 8 / static_cast<std::size_t>(layout.bits_per_pixel);
    const int pixels =
        static_cast<int>(std::min(whole_pixels, static_cast<std::size_t>(layout.width)));
    const std::uint8_t* in = data + start;
    std::uint32_t* out =
        picture.ScanLine(layout.top_down ? stored_row : layout.height - 1 - stored_row);
    switch (layout.bits_per_pixel) {
      case 1:
        DecodeIndexedRow<1>(out, in, pixels, layout.palette);
        break;
      case 4:
        DecodeIndexedRow<4>(out, in, pixels, layout.palette);
        break;
      case 8:
        DecodeIndexedRow<8>(out, in, pixels, layout.palette);
        break;
      case 16:
        for (int x = 0; x < pixels; ++x)
          out[x] = words16[ReadU16(in + 2 * x)];
        break;
      case 24:
        DecodeRgbRow(out, in, pixels);
        break;
      case 32:
        if (bit_fields) {
          for (int x = 0; x < pixels; ++x)
            out[x] = fields.Word(ReadU32(in + 4 * x));
        } else {
          // Words are kept whole, top byte included (the host is little-endian, as the file).
          std::memcpy(out, in, static_cast<std::size_t>(pixels) * 4);
        }
        break;
    }
  }
}
