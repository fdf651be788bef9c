#include "platform/codecs/picture_files.h"

void StorePictureFile(const TBitmap& bitmap, const std::string& path) {
  if (StoredPictureFileKindOf(path) == PictureFileKind::Png)
    StorePngFile(bitmap, path);
  else
    StoreBmpFile(bitmap, path);
}
