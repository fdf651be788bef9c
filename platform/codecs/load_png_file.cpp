#include "platform/codecs/file_bytes.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/png_decoder.h"

void LoadPngFile(TBitmap& bitmap, const std::string& path) {
  const FileBytes file = ReadFileBytes(path);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodePng(file.data.get(), file.size, bitmap.RowOrder());
}
