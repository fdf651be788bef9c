/*
 * Gathers the readable picture files that come after or before a loaded file's name in its folder.
 * Names are filtered by the picture kind and by being regular files, then sorted so the nearest
 * comes first.
 */
#include "app/folder_pictures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/codecs/picture_files.h"

std::vector<std::string> PictureFilesBeside(const std::string& path, bool forward) {
  namespace fs = std::filesystem;
  const fs::path loaded(path);
  const std::string own_name = loaded.filename().string();
  fs::path folder = loaded.parent_path();
  // A bare file name has an empty parent, so the search falls back to the current folder.
  if (folder.empty())
    folder = ".";
  std::vector<fs::path> found;
  std::error_code error;
  // With the error_code form, a folder that cannot be read ends the loop without throwing.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // The strict comparison leaves out the loaded file's own name.
    if (forward ? !(name > own_name) : !(name < own_name))
      continue;
    if (PictureFileKindOf(name) == PictureFileKind::Unsupported)
      continue;
    std::error_code kind_error;
    if (!entry->is_regular_file(kind_error))
      continue;
    found.push_back(entry->path());
  }
  // Going backward sorts in descending order, so the nearest earlier name comes first.
  std::sort(found.begin(), found.end(), [forward](const fs::path& a, const fs::path& b) {
    return forward ? a.filename() < b.filename() : b.filename() < a.filename();
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (const fs::path& file : found)
    names.push_back(file.string());
  return names;
}
