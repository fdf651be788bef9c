#include <string>

#include "platform/codecs/picture_files.h"

namespace {

// Stand-ins until the runtime's ExtractFileExt and LowerCase are in.
std::string ExtractFileExt(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  const std::size_t slash = file_name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  return file_name.substr(dot);
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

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
