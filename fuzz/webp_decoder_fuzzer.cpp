// Any bytes given to the WebP decoder end in a picture or in one of the layer's errors. The
// decoder runs on the bytes in memory, as the loader hands it a file's content.
#include <cstddef>
#include <cstdint>

#include "platform/codecs/webp/webp_decoder.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const TBitmap picture = DecodeWebP(data, size, TRowOrder::TopDown);
  } catch (const Exception&) {
    // A clear error is a fine outcome; anything else escapes and is reported.
  }
  return 0;
}
