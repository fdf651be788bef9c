#include "platform/codecs/file_bytes.h"
#include "platform/codecs/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/webp_decoder.h"

void LoadWebPFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  // libwebp decodes from memory: the file is read whole, against the budget, once its first
  // bytes say it is a WebP file, and no further than both its RIFF header and its size say.
  InputFile file(path);
  std::uint8_t start[12];
  std::size_t held = 0;
  while (held < sizeof start) {
    const std::size_t got = file.ReadSome(start + held, sizeof start - held);
    if (got == 0)
      break;
    held += got;
  }
  const FileBytes bytes =
      ReadWebPBytes(start, held, file, file.Seekable() ? file.Size() : SIZE_MAX);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodeWebP(bytes.data.get(), bytes.size, bitmap.RowOrder(), limits);
}
