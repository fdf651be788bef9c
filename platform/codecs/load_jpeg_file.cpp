/*
 * Opens the file at `path` and decodes it as JPEG into `bitmap` under `limits`.
 */
#include <string>

#include "platform/codecs/input_file.h"
#include "platform/codecs/jpeg_decoder.h"
#include "platform/codecs/picture_files.h"

void LoadJpegFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  InputFile file(path);
  DecodeJpeg(file, bitmap, limits);
}
