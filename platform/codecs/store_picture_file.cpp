#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/stored_bmp_header.h"
#include "platform/core/exception.h"

namespace {

constexpr int kMaxJpegSide = 65500;  // JPEG_MAX_DIMENSION
constexpr int kMaxWebPSide = 16383;  // WEBP_MAX_DIMENSION

void CheckSides(const char* format, int max_side, int width, int height) {
  if (width == 0 || height == 0)
    throw EInvalidGraphicOperation(std::string("a picture without pixels cannot be stored as ") +
                                   format);
  if (width > max_side || height > max_side) {
    throw EInvalidGraphicOperation(std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels cannot be stored as " + format + ", whose sides " +
                                   "hold at most " + std::to_string(max_side) + " pixels");
  }
}

}  // namespace

void RefuseStoredName(const std::string& path) {
  throw EFCreateError("Cannot create file \"" + path + "\". Name it " + kPictureFileNames +
                      " to say its format");
}

void StorePictureFile(const TBitmap& bitmap, const std::string& path, const StoreOptions& options,
                      const WorkProgress& progress) {
  const PictureFileKind kind = StoredPictureFileKindOf(path);
  if (kind == PictureFileKind::Unsupported)
    RefuseStoredName(path);
  StorePictureFile(bitmap, StoredFileName(path), kind, options, progress);
}

void StorePictureFile(const TBitmap& bitmap, const std::string& path, PictureFileKind kind,
                      const StoreOptions& options, const WorkProgress& progress) {
  CheckStorableAs(kind, bitmap.Width(), bitmap.Height());
  switch (kind) {
    case PictureFileKind::Bmp:
      StoreBmpFile(bitmap, path, progress);
      return;
    case PictureFileKind::Png:
      StorePngFile(bitmap, path, progress);
      return;
    case PictureFileKind::Jpeg:
      StoreJpegFile(bitmap, path, options.quality.value_or(kDefaultJpegQuality), progress);
      return;
    case PictureFileKind::WebP:
      StoreWebPFile(bitmap, path, options.quality, progress);
      return;
    case PictureFileKind::Unsupported:
      break;
  }
  RefuseStoredName(path);
}

void CheckStorableAs(PictureFileKind kind, int width, int height) {
  switch (kind) {
    case PictureFileKind::Bmp:
      CheckStorableAsBmp(width, height);
      return;
    case PictureFileKind::Png:
      return;
    case PictureFileKind::Jpeg:
      CheckSides("JPEG", kMaxJpegSide, width, height);
      return;
    case PictureFileKind::WebP:
      CheckSides("WebP", kMaxWebPSide, width, height);
      return;
    case PictureFileKind::Unsupported:
      break;
  }
  throw EFCreateError(std::string("Cannot create file. Its name must end in ") + kPictureFileNames);
}
