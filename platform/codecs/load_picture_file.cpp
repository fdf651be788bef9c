#include <string>

#include "platform/codecs/picture_files.h"

bool LoadPictureFile(TBitmap& bitmap, const std::string& path) {
  return LoadPictureFile(bitmap, path, PictureFileKindOf(path));
}

bool LoadPictureFile(TBitmap& bitmap, const std::string& path, PictureFileKind kind) {
  switch (kind) {
    case PictureFileKind::Bmp:
      LoadBmpFile(bitmap, path);
      break;
    case PictureFileKind::Jpeg:
      LoadJpegFile(bitmap, path);
      break;
    case PictureFileKind::Png:
      LoadPngFile(bitmap, path);
      break;
    case PictureFileKind::Unsupported:
      return false;
  }
  bitmap.SetPixelFormat(pf32bit);
  return true;
}
