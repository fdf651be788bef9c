#include "platform/codecs/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/png_decoder.h"

void LoadPngFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  InputFile file(path);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodePng(file, bitmap.RowOrder(), limits);
}
