#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/runtime/file_name_parts.h"
#include "platform/runtime/lower_case.h"

namespace {

std::string LowerCaseExtension(const std::string& file_name) {
  return LowerCase(ExtractFileExt(file_name));
}

}  // namespace

PictureFileKind PictureFileKindOf(const std::string& file_name) {
  const std::string extension = LowerCaseExtension(file_name);
  if (extension == ".bmp")
    return PictureFileKind::Bmp;
  if (extension == ".jpg")
    return PictureFileKind::Jpeg;
  if (extension == ".png")
    return PictureFileKind::Png;
  return PictureFileKind::Unsupported;
}

PictureFileKind BatchPictureFileKindOf(const std::string& file_name) {
  const std::string extension = LowerCaseExtension(file_name);
  if (extension == ".jpeg" || extension == ".jpe")
    return PictureFileKind::Jpeg;
  return PictureFileKindOf(file_name);
}

PictureFileKind StoredPictureFileKindOf(const std::string& file_name) {
  return LowerCaseExtension(file_name) == ".png" ? PictureFileKind::Png : PictureFileKind::Bmp;
}
