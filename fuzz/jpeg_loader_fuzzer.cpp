// Any file given to the JPEG loader ends in a picture or in one of the layer's errors.
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  try {
    LoadJpegFile(bitmap, WriteFuzzInputFile(data, size, ".jpg"));
  } catch (const Exception&) {
    // A clear error is a fine outcome; anything else escapes and is reported.
  }
  return 0;
}
