/*
 * Decodes a BMP from a ByteSource: it parses the layout, checks the size against the limits, sizes
 * the bitmap, then decodes run-length data from a whole in-memory copy or other data row by row.
 */
#include "platform/codecs/bmp_decoder.h"

#include <new>
#include <vector>

#include "platform/codecs/bmp_layout.h"
#include "platform/codecs/bmp_pixels.h"
#include "platform/codecs/byte_source.h"
#include "platform/core/exception.h"

TBitmap DecodeBmp(ByteSource& file, TRowOrder order, const LoadLimits& limits) {
  TBitmap picture(order);
  // An empty file gives a 0 × 0 picture without being parsed.
  if (file.Size() == 0)
    return picture;
  const BmpLayout layout = ParseBmpLayout(file);
  // Checked before SetSize, so an oversized header is refused before the pixels are allocated.
  CheckHeaderSize(limits, static_cast<std::size_t>(layout.width),
                  static_cast<std::size_t>(layout.height));
  picture.SetSize(layout.width, layout.height);
  picture.SetPixelFormat(layout.pixel_format);
  if (layout.compression == kBmpRunLength8 || layout.compression == kBmpRunLength4) {
    // Run-length data are read whole: their runs say nothing about where rows begin.
    std::vector<std::uint8_t> data;
    // A data size too large to allocate becomes the layer's own EOutOfMemory rather than
    // std::bad_alloc.
    try {
      data.resize(layout.data_size);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
    file.Read(layout.data_offset, data.size(), data.data());
    DecodeBmpRunLength(picture, layout, data.data(), data.size());
  } else {
    DecodeBmpRows(picture, layout, file);
  }
  return picture;
}
