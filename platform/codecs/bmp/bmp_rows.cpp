#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/codecs/bmp/bmp_pixels.h"
#include "platform/codecs/bmp/bmp_row_decoder.h"
#include "platform/codecs/bmp/channel_mask.h"
#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/files/little_endian.h"

static_assert(std::endian::native == std::endian::little, "pixel words are stored as in the file");

namespace {

// Indexed pixels of 1, 4 or 8 bits, most significant bits first within each byte.
template <int kBits>
void DecodeIndexedRow(std::uint32_t* out, const std::uint8_t* in, int pixels,
                      const std::array<std::uint32_t, 256>& palette) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  for (int x = 0; x < pixels; ++x) {
    const int shift = 8 - kBits * (x % kPerByte + 1);
    out[x] = palette[(in[x / kPerByte] >> shift) & kMask];
  }
}

void DecodeRgbRow(std::uint32_t* out, const std::uint8_t* in, int pixels) {
  for (int x = 0; x < pixels; ++x, in += 3) {
    out[x] = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
             (static_cast<std::uint32_t>(in[2]) << 16);
  }
}

constexpr std::size_t kBatchBytes = 1 << 20;

}  // namespace

BmpRowDecoder::BmpRowDecoder(const BmpLayout& layout) : layout_(layout), fields_(layout.masks) {
  bit_fields_ =
      layout.compression == kBmpBitFields || layout.masks != std::array<std::uint32_t, 3>{};
  // Every 16-bit value's word, looked up instead of computed per pixel, where the data
  // hold more pixels than the table has entries: a small picture would pay more for the
  // table than for its pixels.
  if (layout.bits_per_pixel == 16 && layout.data_size / 2 > kWords16) {
    words16_.reset(new std::uint32_t[kWords16]);
    for (std::uint32_t value = 0; value < kWords16; ++value)
      words16_[value] = fields_.Word(value);
  }
}

BmpRowDecoder::~BmpRowDecoder() = default;

void BmpRowDecoder::Decode(std::uint32_t* out, const std::uint8_t* in, std::size_t bytes) const {
  const std::size_t whole = bytes * 8 / static_cast<std::size_t>(layout_.bits_per_pixel);
  const int pixels = static_cast<int>(std::min(whole, static_cast<std::size_t>(layout_.width)));
  switch (layout_.bits_per_pixel) {
    case 1:
      DecodeIndexedRow<1>(out, in, pixels, layout_.palette);
      break;
    case 4:
      DecodeIndexedRow<4>(out, in, pixels, layout_.palette);
      break;
    case 8:
      DecodeIndexedRow<8>(out, in, pixels, layout_.palette);
      break;
    case 16:
      if (words16_) {
        for (int x = 0; x < pixels; ++x)
          out[x] = words16_[ReadU16(in + 2 * x)];
      } else {
        for (int x = 0; x < pixels; ++x)
          out[x] = fields_.Word(ReadU16(in + 2 * x));
      }
      break;
    case 24:
      DecodeRgbRow(out, in, pixels);
      break;
    case 32:
      if (bit_fields_) {
        for (int x = 0; x < pixels; ++x)
          out[x] = fields_.Word(ReadU32(in + 4 * x));
      } else {
        // Words are kept whole, top byte included (the host is little-endian, as the file).
        std::memcpy(out, in, static_cast<std::size_t>(pixels) * 4);
      }
      break;
  }
}

void DecodeBmpRows(TBitmap& picture, const BmpLayout& layout, ByteSource& file) {
  const std::size_t row_bytes = BmpRowBytes(layout.width, layout.bits_per_pixel);
  if (row_bytes == 0 || layout.data_size == 0)
    return;
  const BmpRowDecoder decoder(layout);
  const std::size_t rows_per_batch = std::max<std::size_t>(1, kBatchBytes / row_bytes);
  // At most what the file holds, and at most one batch.
  std::vector<std::uint8_t> batch(std::min(layout.data_size, rows_per_batch * row_bytes));
  std::size_t batch_start = 0;  // offset in the data of the batch's first byte
  std::size_t batch_bytes = 0;
  for (int stored_row = 0; stored_row < layout.height; ++stored_row) {
    const std::size_t start = static_cast<std::size_t>(stored_row) * row_bytes;
    if (start >= layout.data_size)
      break;
    if (start >= batch_start + batch_bytes) {
      batch_start = start;
      batch_bytes = std::min(batch.size(), layout.data_size - start);
      file.Read(layout.data_offset + start, batch_bytes, batch.data());
    }
    const std::size_t bytes = std::min(row_bytes, batch_start + batch_bytes - start);
    decoder.Decode(picture.ScanLine(layout.top_down ? stored_row : layout.height - 1 - stored_row),
                   batch.data() + (start - batch_start), bytes);
  }
}
