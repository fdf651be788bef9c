#pragma once
// One file under many names: the system's device and inode numbers, which a symbolic link,
// a hard link and "./" or ".." all share.

#include <optional>
#include <string>

#include <sys/types.h>

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file `path` names (through symbolic links); none when it does not exist.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The identity of an open file descriptor (standard output).
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);
// True when both names exist and are the same file.
bool SameFile(const std::string& a, const std::string& b);
