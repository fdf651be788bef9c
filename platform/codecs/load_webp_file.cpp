#include "platform/codecs/file_bytes.h"
#include "platform/codecs/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/webp_decoder.h"

void LoadWebPFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  // libwebp decodes from memory: the file is read whole, against the budget.
  InputFile file(path);
  const FileBytes bytes = file.ReadAll();
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodeWebP(bytes.data.get(), bytes.size, bitmap.RowOrder(), limits);
}
