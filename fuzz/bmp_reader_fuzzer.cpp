// Any bytes given to the BMP reader end in a picture or in one of the layer's errors. The
// bytes are read where they lie, as the reader reads a file that is not seekable.
#include <cstdint>

#include "platform/codecs/bmp/bmp_decoder.h"
#include "platform/codecs/files/byte_source.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    MemoryByteSource file(data, size);
    TBitmap bitmap = DecodeBmp(file, TRowOrder::BottomUp);
    bitmap.SetPixelFormat(pf32bit);
  } catch (const Exception&) {
    // A clear error is a fine outcome; anything else escapes and is reported.
  }
  return 0;
}
