#include "platform/codecs/picture_files.h"

#include "platform/codecs/stored_bmp_header.h"

void StorePictureFile(const TBitmap& bitmap, const std::string& path) {
  if (StoredPictureFileKindOf(path) == PictureFileKind::Png)
    StorePngFile(bitmap, path);
  else
    StoreBmpFile(bitmap, path);
}

void CheckStorableAs(PictureFileKind kind, int width, int height) {
  if (kind == PictureFileKind::Bmp)
    CheckStorableAsBmp(width, height);
}
