/*
 * Keeps the one table of picture file kinds (BMP, JPEG, PNG, WebP) and derives everything else
 * from it: lookups of a kind by enum, by format name, by a file's extension or by its leading
 * bytes, and the joined lists of extensions, patterns and names. The table is built on first use
 * and handed out by reference, so its rows, and the pointers PictureKindNamed returns, stay valid
 * for the program's life. Row order decides both the order of every list and which row a lookup
 * finds first.
 */
#include <sys/stat.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/codecs/bmp/stored_bmp_header.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/runtime/file_name_parts.h"
#include "platform/runtime/lower_case.h"

namespace {

// These become the rows' max_stored_side; the 0 in the BMP and PNG rows means the format adds no
// side limit of its own.
constexpr int kMaxJpegSide = 65500;  // JPEG_MAX_DIMENSION
constexpr int kMaxWebPSide = 16383;  // WEBP_MAX_DIMENSION

std::string Joined(const std::vector<std::string>& items, const char* between, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last separator goes only before the final item: {"a","b","c"} with ", " and " or " gives
    // "a, b or c". One item comes back alone, and none gives an empty string.
    if (i > 0)
      text += i + 1 == items.size() ? last : between;
    text += items[i];
  }
  return text;
}

std::string LowerCaseExtension(const std::string& file_name) {
  return LowerCase(ExtractFileExt(file_name));
}

bool BeginsWith(const std::uint8_t* data, std::size_t size, std::size_t offset, const char* bytes,
                std::size_t count) {
  // The length test runs first, so memcmp never reads past `size`: with 10 bytes, offset 8 and
  // count 4 the answer is false.
  return size >= offset + count && std::memcmp(data + offset, bytes, count) == 0;
}

}  // namespace

const std::vector<PictureKind>& PictureKinds() {
  // A function-local static, so the language builds the table once, even when first reached from
  // several threads.
  static const std::vector<PictureKind> kinds{
      {PictureFileKind::Bmp,
       "BMP",
       {".bmp"},
       {"bmp"},
       "image/bmp",
       "bitmap",
       "a 32-bit BMP file",
       [](TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
         LoadBmpFile(bitmap, path, limits);
       },
       [](const TBitmap& bitmap, const std::string& path, const StoreOptions&,
          const WorkProgress& progress) { StoreBmpFile(bitmap, path, progress); },
       0,
       CheckStorableAsBmp},
      {PictureFileKind::Jpeg,
       "JPEG",
       {".jpg", ".jpeg", ".jpe"},
       {"jpg", "jpeg"},
       "image/jpeg",
       "JPEG image",
       "JPEG",
       [](TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
         LoadJpegFile(bitmap, path, limits);
       },
       [](const TBitmap& bitmap, const std::string& path, const StoreOptions& options,
          const WorkProgress& progress) {
         // A missing quality falls back to kDefaultJpegQuality. WebP passes its optional on
         // unchanged, and an empty one there means lossless.
         StoreJpegFile(bitmap, path, options.quality.value_or(kDefaultJpegQuality), progress);
       },
       kMaxJpegSide,
       nullptr},
      {PictureFileKind::Png,
       "PNG",
       {".png"},
       {"png"},
       "image/png",
       "PNG image",
       "an 8-bit RGB PNG",
       [](TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
         LoadPngFile(bitmap, path, limits);
       },
       [](const TBitmap& bitmap, const std::string& path, const StoreOptions&,
          const WorkProgress& progress) { StorePngFile(bitmap, path, progress); },
       0,
       nullptr},
      {PictureFileKind::WebP,
       "WebP",
       {".webp"},
       {"webp"},
       "image/webp",
       "WebP image",
       "WebP",
       [](TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
         LoadWebPFile(bitmap, path, limits);
       },
       [](const TBitmap& bitmap, const std::string& path, const StoreOptions& options,
          const WorkProgress& progress) { StoreWebPFile(bitmap, path, options.quality, progress); },
       kMaxWebPSide,
       nullptr},
  };
  return kinds;
}

const PictureKind& PictureKindOf(PictureFileKind kind) {
  for (const PictureKind& row : PictureKinds()) {
    if (row.kind == kind)
      return row;
  }
  // Reached for Unsupported, which has no row.
  throw std::logic_error("no picture kind Unsupported");
}

// An exact, case-sensitive match, unlike extensions, which are compared after lower-casing.
const PictureKind* PictureKindNamed(const std::string& format_name) {
  for (const PictureKind& row : PictureKinds()) {
    for (const std::string& name : row.format_names) {
      if (name == format_name)
        return &row;
    }
  }
  return nullptr;
}

const std::string& PictureFileNames() {
  // Joined once, since the table never changes: ".bmp, .jpg, .jpeg, .jpe, .png or .webp".
  static const std::string names = [] {
    std::vector<std::string> extensions;
    for (const PictureKind& row : PictureKinds())
      extensions.insert(extensions.end(), row.extensions.begin(), row.extensions.end());
    return Joined(extensions, ", ", " or ");
  }();
  return names;
}

std::string PictureFilePatterns(const PictureKind& kind) {
  std::vector<std::string> patterns;
  for (const std::string& extension : kind.extensions)
    patterns.push_back("*" + extension);
  return Joined(patterns, ";", ";");
}

std::string PictureFilePatterns() {
  std::vector<std::string> patterns;
  for (const PictureKind& row : PictureKinds())
    patterns.push_back(PictureFilePatterns(row));
  // Each element is already a ";"-joined group, so joining the groups with ";" gives one flat
  // list.
  return Joined(patterns, ";", ";");
}

std::string FormatNames(const char* between, const char* last) {
  std::vector<std::string> names;
  for (const PictureKind& row : PictureKinds())
    names.push_back(row.format_names.front());
  return Joined(names, between, last);
}

std::string PictureKindNames(const char* last) {
  std::vector<std::string> names;
  for (const PictureKind& row : PictureKinds())
    names.emplace_back(row.name);
  return Joined(names, ", ", last);
}

PictureFileKind PictureFileKindOf(const std::string& file_name) {
  // Lower-casing lets "PHOTO.JPG" match the table's ".jpg". Anything not listed, including an
  // empty extension, ends as Unsupported.
  const std::string extension = LowerCaseExtension(file_name);
  for (const PictureKind& row : PictureKinds()) {
    for (const std::string& known : row.extensions) {
      if (extension == known)
        return row.kind;
    }
  }
  return PictureFileKind::Unsupported;
}

PictureFileKind PictureFileKindOfBytes(const std::uint8_t* data, std::size_t size) {
  // WebP needs 12 bytes: "RIFF" at 0 and "WEBP" at 8. The four bytes between them are not checked.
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
  // A bare name stores as BMP, matching StoredFileName, which gives such a name ".bmp".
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
