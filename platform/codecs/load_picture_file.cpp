#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/runtime/file_name_parts.h"
#include "platform/runtime/lower_case.h"

PictureFileKind PictureFileKindOf(const std::string& file_name) {
  const std::string extension = LowerCase(ExtractFileExt(file_name));
  if (extension == ".bmp")
    return PictureFileKind::Bmp;
  if (extension == ".jpg")
    return PictureFileKind::Jpeg;
  return PictureFileKind::Unsupported;
}

bool LoadPictureFile(TBitmap& bitmap, const std::string& path) {
  switch (PictureFileKindOf(path)) {
    case PictureFileKind::Bmp:
      LoadBmpFile(bitmap, path);
      break;
    case PictureFileKind::Jpeg:
      LoadJpegFile(bitmap, path);
      break;
    case PictureFileKind::Unsupported:
      return false;
  }
  bitmap.SetPixelFormat(pf32bit);
  return true;
}
