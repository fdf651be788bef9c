/*
 * Stores a bitmap as a picture file whose format is chosen from its name. The name maps to a kind,
 * and that kind's row supplies a side limit, an optional size check and the store function that
 * writes the file. The checks in CheckStorableAs run before the store function is called.
 */
#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/core/exception.h"

namespace {

// An empty picture is refused before the side test, so 0 × 5 gets its own message. With a max_side
// of 100, a 120 × 50 picture fails the side test.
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
  throw EFCreateError("Cannot create file \"" + path + "\". Name it " + PictureFileNames() +
                      " to say its format");
}

void StorePictureFile(const TBitmap& bitmap, const std::string& path, const StoreOptions& options,
                      const WorkProgress& progress) {
  const PictureFileKind kind = StoredPictureFileKindOf(path);
  // An Unsupported kind ends here, because RefuseStoredName always throws.
  if (kind == PictureFileKind::Unsupported)
    RefuseStoredName(path);
  StorePictureFile(bitmap, StoredFileName(path), kind, options, progress);
}

void StorePictureFile(const TBitmap& bitmap, const std::string& path, PictureFileKind kind,
                      const StoreOptions& options, const WorkProgress& progress) {
  CheckStorableAs(kind, bitmap.Width(), bitmap.Height());  // refuses Unsupported too
  PictureKindOf(kind).store(bitmap, path, options, progress);
}

void CheckStorableAs(PictureFileKind kind, int width, int height) {
  if (kind == PictureFileKind::Unsupported)
    throw EFCreateError("Cannot create file. Its name must end in " + PictureFileNames());
  const PictureKind& row = PictureKindOf(kind);
  // A max_stored_side of 0 means the kind has no side limit. The kind's own size check, where
  // there is one, runs after the side check.
  if (row.max_stored_side != 0)
    CheckSides(row.name, row.max_stored_side, width, height);
  if (row.check_stored_size != nullptr)
    row.check_stored_size(width, height);
}
