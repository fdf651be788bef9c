#include <cstdint>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/png_chunk.h"
#include "platform/codecs/png_file_start.h"
#include "platform/codecs/png_image_data.h"
#include "platform/codecs/replacing_file.h"
#include "platform/core/exception.h"

void StorePngFile(const TBitmap& bitmap, const std::string& path, const WorkProgress& progress) {
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw EPNG("PNG error: a picture without pixels cannot be stored as PNG");
  ReportProgress(progress, 0.0);
  ReplacingFile file(path);
  const std::vector<std::uint8_t> start = PngFileStart(bitmap.Width(), bitmap.Height());
  file.Write(start.data(), start.size());
  MakePngImageData(bitmap, [&file](std::span<const std::uint8_t> chunks) {
    file.Write(chunks.data(), chunks.size());
  });
  std::vector<std::uint8_t> end;
  AppendPngChunk(end, "IEND", nullptr, 0);
  file.Write(end.data(), end.size());
  file.Commit();
  ReportProgress(progress, 1.0);
}
