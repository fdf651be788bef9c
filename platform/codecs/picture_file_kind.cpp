#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/runtime/file_name_parts.h"
#include "platform/runtime/lower_case.h"

const char* const kPictureFileNames = ".bmp, .jpg, .jpeg, .jpe, .png or .webp";

namespace {

std::string LowerCaseExtension(const std::string& file_name) {
  return LowerCase(ExtractFileExt(file_name));
}

bool BeginsWith(const std::uint8_t* data, std::size_t size, std::size_t offset, const char* bytes,
                std::size_t count) {
  return size >= offset + count && std::memcmp(data + offset, bytes, count) == 0;
}

}  // namespace

PictureFileKind PictureFileKindOf(const std::string& file_name) {
  const std::string extension = LowerCaseExtension(file_name);
  if (extension == ".bmp")
    return PictureFileKind::Bmp;
  if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
    return PictureFileKind::Jpeg;
  if (extension == ".png")
    return PictureFileKind::Png;
  if (extension == ".webp")
    return PictureFileKind::WebP;
  return PictureFileKind::Unsupported;
}

PictureFileKind PictureFileKindOfBytes(const std::uint8_t* data, std::size_t size) {
  if (BeginsWith(data, size, 0, "BM", 2))
    return PictureFileKind::Bmp;
  if (BeginsWith(data, size, 0, "\xFF\xD8\xFF", 3))
    return PictureFileKind::Jpeg;
  if (BeginsWith(data, size, 0, "\x89PNG\r\n\x1A\n", 8))
    return PictureFileKind::Png;
  if (BeginsWith(data, size, 0, "RIFF", 4) && BeginsWith(data, size, 8, "WEBP", 4))
    return PictureFileKind::WebP;
  return PictureFileKind::Unsupported;
}

PictureFileKind StoredPictureFileKindOf(const std::string& file_name) {
  if (ExtractFileExt(file_name).empty())
    return PictureFileKind::Bmp;
  return PictureFileKindOf(file_name);
}

std::string StoredFileName(const std::string& path) {
  if (!ExtractFileExt(path).empty())
    return path;
  struct stat status {};
  // Not followed through links: /dev/stdout is a link to whatever standard output is.
  if (lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    return path;
  return path + ".bmp";
}
