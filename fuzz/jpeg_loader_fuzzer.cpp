// Any bytes given to the JPEG decoder end in a picture or in one of the layer's errors.
#include <cstdint>

#include "platform/codecs/jpeg/jpeg_decoder.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  try {
    DecodeJpeg(data, size, bitmap);
  } catch (const Exception&) {
    // A clear error is a fine outcome; anything else escapes and is reported.
  }
  return 0;
}
