#include <string>

#include "platform/codecs/file_bytes.h"
#include "platform/codecs/jpeg_decoder.h"
#include "platform/codecs/picture_files.h"

void LoadJpegFile(TBitmap& bitmap, const std::string& path) {
  const FileBytes file = ReadFileBytes(path);
  DecodeJpeg(file.data.get(), file.size, bitmap);
}
