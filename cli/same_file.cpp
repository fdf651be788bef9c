/*
 * Identifies a file by device and inode from stat or fstat, so two names compare equal when they
 * reach the same file.
 */
#include "cli/same_file.h"

#include <sys/stat.h>

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0)
    return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = IdentityOf(a);
  // A missing first file gives false even if the second is also missing, because two empty
  // optionals would compare equal.
  return first && first == IdentityOf(b);
}
