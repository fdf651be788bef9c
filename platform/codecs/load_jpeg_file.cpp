#include <string>

#include "platform/codecs/file_bytes.h"
#include "platform/codecs/jpeg_decoder.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"

void LoadJpegFile(TBitmap& bitmap, const std::string& path) {
  const FileBytes file = ReadFileBytes(path);
  JpegTarget target(bitmap);
  int message_code = 0;
  switch (DecodeJpeg(file.data.get(), file.size, target, message_code)) {
    case JpegOutcome::Decoded:
      return;
    case JpegOutcome::TargetFailed:
      std::rethrow_exception(target.error());
    case JpegOutcome::HeaderFailed:
    case JpegOutcome::DataFailed:
      throw EJPEG("JPEG error #" + std::to_string(message_code));
  }
}
