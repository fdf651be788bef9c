#include "platform/codecs/bmp/bmp_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/files/little_endian.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::size_t kMaskBytes = 12;

[[noreturn]] void ThrowReadError() {
  throw EReadError("Stream read error");
}
[[noreturn]] void ThrowInvalid() {
  throw EInvalidGraphic("Bitmap image is not valid");
}

// The fields both header forms share, widened to one form.
struct InfoFields {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bits_per_pixel = 0;
  std::uint32_t compression = kBmpUncompressed;
  std::uint32_t image_size = 0;
  std::uint32_t colors_used = 0;
};

InfoFields ReadCoreHeader(const std::uint8_t* header) {
  // The OS/2 core header's width and height are unsigned 16-bit: always bottom-up.
  InfoFields info;
  info.width = ReadU16(header + 4);
  info.height = ReadU16(header + 6);
  info.planes = ReadU16(header + 8);
  info.bits_per_pixel = ReadU16(header + 10);
  return info;
}

InfoFields ReadInfoHeader(const std::uint8_t* header) {
  InfoFields info;
  info.width = ReadI32(header + 4);
  info.height = ReadI32(header + 8);
  info.planes = ReadU16(header + 12);
  info.bits_per_pixel = ReadU16(header + 14);
  info.compression = ReadU32(header + 16);
  info.image_size = ReadU32(header + 20);
  info.colors_used = ReadU32(header + 32);
  return info;
}

bool CompressionFitsBitCount(std::uint32_t compression, int bits_per_pixel) {
  switch (compression) {
    case kBmpUncompressed:
      return true;
    case kBmpRunLength8:
      return bits_per_pixel == 8;
    case kBmpRunLength4:
      return bits_per_pixel == 4;
    case kBmpBitFields:
      return bits_per_pixel == 16 || bits_per_pixel == 32;
    default:
      return false;
  }
}

TPixelFormat PixelFormatOf(int bits_per_pixel, std::uint32_t compression,
                           const std::array<std::uint32_t, 3>& masks) {
  switch (bits_per_pixel) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 16:
      if (masks == std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F})
        return pf15bit;
      if (masks == std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F})
        return pf16bit;
      return pfCustom;
    case 24:
      return pf24bit;
    default:
      // Bit fields whose masks are all zero are still bit fields: every channel is 0.
      return compression == kBmpBitFields ? pfCustom : pf32bit;
  }
}

std::size_t SaturatingMul(std::size_t a, std::size_t b) {
  std::size_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? SIZE_MAX : product;
}

std::size_t SaturatingAdd(std::size_t a, std::size_t b) {
  std::size_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? SIZE_MAX : sum;
}

// See BmpLayout::stream_end. A run of one pixel takes 2 bytes, as do an end of line and the
// end of the picture; twice that leaves room for writers that waste some.
std::size_t StreamEnd(std::size_t data_offset, std::uint32_t image_size, const BmpLayout& layout,
                      bool run_length) {
  const auto width = static_cast<std::size_t>(layout.width);
  const auto height = static_cast<std::size_t>(layout.height);
  const std::size_t most =
      run_length
          ? SaturatingMul(4, SaturatingAdd(SaturatingMul(width, height), SaturatingAdd(height, 1)))
          : SaturatingMul(BmpRowBytes(layout.width, layout.bits_per_pixel), height);
  // Uncompressed rows are read whole whatever the image-size field says: a file that ends
  // before them is refused, whether it is a file or a stream.
  if (!run_length)
    return SaturatingAdd(data_offset, most);
  return SaturatingAdd(data_offset,
                       image_size == 0 ? most : std::min<std::size_t>(image_size, most));
}

}  // namespace

std::size_t BmpRowBytes(int width, int bits_per_pixel) {
  const std::size_t bits =
      CheckedMul(static_cast<std::size_t>(width), static_cast<std::size_t>(bits_per_pixel));
  return CheckedAdd(bits, 31) / 32 * 4;
}

void CheckBmpRowsPresent(const BmpLayout& layout) {
  if (layout.rows_missing)
    ThrowReadError();
}

BmpLayout ParseBmpLayout(ByteSource& file) {
  const std::size_t size = file.Size();
  if (size < kFileHeaderBytes)
    ThrowReadError();
  std::uint8_t file_header[kFileHeaderBytes];
  file.Read(0, kFileHeaderBytes, file_header);
  if (file_header[0] != 'B' || file_header[1] != 'M')
    ThrowInvalid();
  const std::uint32_t pixel_data_offset = ReadU32(file_header + 10);

  // The info header's fields and the masks lie within its first 52 bytes; a longer header
  // must still be in the file whole.
  if (size - kFileHeaderBytes < 4)
    ThrowReadError();
  std::uint8_t header[kInfoHeaderBytes + kMaskBytes] = {};
  file.Read(kFileHeaderBytes, 4, header);
  const std::uint32_t header_bytes = ReadU32(header);
  if (header_bytes != kCoreHeaderBytes && header_bytes < kInfoHeaderBytes)
    ThrowInvalid();
  if (size - kFileHeaderBytes < header_bytes)
    ThrowReadError();
  file.Read(kFileHeaderBytes, std::min<std::size_t>(header_bytes, sizeof header), header);
  const bool core = header_bytes == kCoreHeaderBytes;
  const InfoFields info = core ? ReadCoreHeader(header) : ReadInfoHeader(header);

  if (info.planes != 1)
    ThrowInvalid();
  BmpLayout layout;
  layout.bits_per_pixel = info.bits_per_pixel;
  layout.compression = info.compression;
  switch (layout.bits_per_pixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      ThrowInvalid();
  }
  if (!CompressionFitsBitCount(info.compression, layout.bits_per_pixel))
    ThrowInvalid();
  if (info.width < 0 || info.height == INT_MIN)
    ThrowInvalid();
  layout.top_down = info.height < 0;
  // Run-length data always run from the bottom row up: the format has no top-down form.
  const bool run_length = info.compression == kBmpRunLength8 || info.compression == kBmpRunLength4;
  if (layout.top_down && run_length)
    ThrowInvalid();
  layout.width = static_cast<int>(info.width);
  layout.height = static_cast<int>(layout.top_down ? -info.height : info.height);

  // Masks: the 12 bytes after the first 40 of the info header, whether they belong to a
  // longer header or follow a 40-byte one.
  std::size_t table_offset = kFileHeaderBytes + header_bytes;
  if (info.compression == kBmpBitFields) {
    const std::size_t masks_end = kFileHeaderBytes + kInfoHeaderBytes + kMaskBytes;
    if (size < masks_end)
      ThrowReadError();
    file.Read(kFileHeaderBytes + kInfoHeaderBytes, kMaskBytes, header + kInfoHeaderBytes);
    for (int i = 0; i < 3; ++i)
      layout.masks[i] = ReadU32(header + kInfoHeaderBytes + 4 * i);
    table_offset = std::max(table_offset, masks_end);
  } else if (layout.bits_per_pixel == 16) {
    layout.masks = {0x7C00, 0x03E0, 0x001F};
  }
  layout.pixel_format = PixelFormatOf(layout.bits_per_pixel, info.compression, layout.masks);

  // The colour table; entries past 256 can never be indexed but must still be in the file.
  const std::size_t entry_bytes = core ? 3 : 4;
  std::size_t entries = info.colors_used;
  if (entries == 0 && layout.bits_per_pixel <= 8)
    entries = std::size_t{1} << layout.bits_per_pixel;
  const std::size_t table_bytes = CheckedMul(entries, entry_bytes);
  if (size - table_offset < table_bytes)
    ThrowReadError();
  if (layout.bits_per_pixel <= 8) {
    const std::size_t usable = std::min(entries, std::size_t{1} << layout.bits_per_pixel);
    std::uint8_t table[256 * 4];
    file.Read(table_offset, usable * entry_bytes, table);
    const std::uint8_t* entry = table;
    for (std::size_t i = 0; i < usable; ++i, entry += entry_bytes) {
      layout.palette[i] = static_cast<std::uint32_t>(entry[0]) |
                          (static_cast<std::uint32_t>(entry[1]) << 8) |
                          (static_cast<std::uint32_t>(entry[2]) << 16);
    }
  }

  // The pixel data start where the file header says, unless that points into the headers
  // (a writer that left it 0): then right after the colour table. An offset inside the
  // table is honoured, as files with short tables put their pixels there.
  const std::size_t data_offset =
      pixel_data_offset >= table_offset ? pixel_data_offset : table_offset + table_bytes;
  layout.data_offset = std::min(data_offset, size);
  const std::size_t available = size > layout.data_offset ? size - layout.data_offset : 0;
  std::size_t wanted = core ? 0 : info.image_size;
  if (wanted == 0 && run_length) {
    // Runs can take more bytes than the rows they decode to: the file bounds them, not
    // the picture's uncompressed size.
    wanted = available;
  } else if (wanted == 0) {
    // Saturates: a claim beyond what any file can hold is cut to the file anyway.
    std::size_t product = 0;
    if (__builtin_mul_overflow(BmpRowBytes(layout.width, layout.bits_per_pixel),
                               static_cast<std::size_t>(layout.height), &product)) {
      product = available;
    }
    wanted = product;
  }
  layout.data_size = std::min(wanted, available);
  layout.stream_end = StreamEnd(data_offset, core ? 0 : info.image_size, layout, run_length);
  // Rows the file ends before. An image-size field that gives fewer bytes than the rows
  // take, in a file that holds them, is still honoured.
  // The last row's padding may be left out: every pixel is there without it.
  if (!run_length && layout.width > 0 && layout.height > 0) {
    const std::size_t row_bytes = BmpRowBytes(layout.width, layout.bits_per_pixel);
    const std::size_t last_row_bytes =
        (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bits_per_pixel) +
         7) /
        8;
    std::size_t rows_bytes = 0;
    const bool rows_past_any_file =
        __builtin_mul_overflow(row_bytes, static_cast<std::size_t>(layout.height - 1),
                               &rows_bytes) ||
        __builtin_add_overflow(rows_bytes, last_row_bytes, &rows_bytes);
    layout.rows_missing = rows_past_any_file || available < rows_bytes;
  }
  return layout;
}
