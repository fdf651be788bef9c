#include "platform/codecs/bmp_decoder.h"

#include "platform/codecs/bmp_layout.h"
#include "platform/codecs/bmp_pixels.h"

TBitmap DecodeBmp(const std::uint8_t* file, std::size_t size, TRowOrder order) {
  TBitmap picture(order);
  if (size == 0)
    return picture;
  const BmpLayout layout = ParseBmpLayout(file, size);
  picture.SetSize(layout.width, layout.height);
  picture.SetPixelFormat(layout.pixel_format);
  const std::uint8_t* data = file + layout.data_offset;
  if (layout.compression == kBmpRunLength8 || layout.compression == kBmpRunLength4) {
    DecodeBmpRunLength(picture, layout, data, layout.data_size);
  } else {
    DecodeBmpRows(picture, layout, data, layout.data_size);
  }
  return picture;
}
