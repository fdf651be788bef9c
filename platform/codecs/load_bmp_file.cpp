#include "platform/codecs/bmp_decoder.h"
#include "platform/codecs/input_file.h"
#include "platform/codecs/picture_files.h"

void LoadBmpFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  InputFile file(path);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  if (file.Seekable()) {
    bitmap = DecodeBmp(file, bitmap.RowOrder(), limits);
    return;
  }
  bitmap = DecodeBmpStream(file, bitmap.RowOrder(), limits);
}
