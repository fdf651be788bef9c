#include "platform/codecs/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/core/exception.h"

namespace {

[[noreturn]] void ThrowCreateError(const std::string& path, int error) {
  throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

[[noreturn]] void ThrowWriteError() {
  throw EWriteError("Stream write error");
}

// A symbolic link is followed, so that the store replaces the file it points to and the
// link stays; a dangling one is replaced itself.
std::string ResolvedTarget(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
    return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a new file beside the target under a hidden name of its own. The kernel applies
// the umask to the mode, as for any new file.
int OpenTemporary(const std::string& target, std::string& temporary) {
  const std::string stem = FolderOf(target) + "/." + NameOf(target).substr(0, 200) + ".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + std::to_string(random() % 1000000000) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : path_(path), target_(ResolvedTarget(path)) {
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    ThrowCreateError(path_, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0)
      ThrowCreateError(path_, errno);
    return;
  }
  // Renaming would replace even a file that may not be written: refuse it as opening would.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
    ThrowCreateError(path_, errno);
  fd_ = OpenTemporary(target_, temporary_);
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    ThrowCreateError(path_, error);
  }
  if (exists) {
    // The replaced file's owner (settable by root only) and permission bits carry over;
    // where the owner cannot be kept the new file is simply ours.
    [[maybe_unused]] const int kept_owner = ::fchown(fd_, existing.st_uid, existing.st_gid);
    ::fchmod(fd_, existing.st_mode & 0777);
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0)
    ::close(fd_);
  if (!committed_ && !temporary_.empty())
    ::unlink(temporary_.c_str());
}

void ReplacingFile::Write(const void* bytes, std::size_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::write(fd_, next, count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      ThrowWriteError();
    next += written;
    count -= static_cast<std::size_t>(written);
  }
}

void ReplacingFile::Commit() {
  if (temporary_.empty()) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
      ThrowWriteError();
    committed_ = true;
    return;
  }
  if (::fsync(fd_) != 0)
    ThrowWriteError();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    ThrowWriteError();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    ThrowCreateError(path_, errno);
  committed_ = true;
  // Makes the rename itself durable; a folder that cannot be synced loses nothing now.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}
