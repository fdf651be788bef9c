#include "platform/codecs/bmp_decoder.h"
#include "platform/codecs/file_bytes.h"
#include "platform/codecs/picture_files.h"

void LoadBmpFile(TBitmap& bitmap, const std::string& path) {
  const FileBytes file = ReadFileBytes(path);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodeBmp(file.data.get(), file.size, bitmap.RowOrder());
}
