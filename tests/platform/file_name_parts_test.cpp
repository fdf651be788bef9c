/*
 * Runs ExtractFileExt and ExtractFileName over a table of paths. The extension is taken from the
 * last full stop in the final path part and keeps the dot. The name is everything after the last
 * slash, so a full stop in a folder, or a path ending in a slash, gives no extension.
 */
#include "platform/runtime/file_name_parts.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct NameCase {
  const char* path;
  const char* extension;
  const char* name;
};

// Prints only the path, so gtest names a failing case by its input.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << '"' << c.path << '"';
}

class FileNameParts : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameParts, SplitsExtensionAndName) {
  EXPECT_EQ(ExtractFileExt(GetParam().path), GetParam().extension);
  EXPECT_EQ(ExtractFileName(GetParam().path), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameParts,
    testing::Values(NameCase{"/home/u/photo.JPG", ".JPG", "photo.JPG"},
                    NameCase{"archive.bmp.jpg", ".jpg", "archive.bmp.jpg"},
                    NameCase{"/pictures.d/photo", "", "photo"},  // full stop in a folder
                    NameCase{"/tmp/noext", "", "noext"}, NameCase{"trailing.", ".", "trailing."},
                    NameCase{"/tmp/.hidden", ".hidden", ".hidden"}, NameCase{"/tmp/dir/", "", ""},
                    NameCase{"", "", ""}));

}  // namespace
