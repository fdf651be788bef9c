#include "platform/codecs/files/replacing_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "platform/core/exception.h"

namespace {

// What is written over an existing file is handed to the disk in steps of this size, while
// the rest is being made.
constexpr std::size_t kWriteBackBytes = std::size_t{8} << 20;
constexpr int kNameAttempts = 100;

[[noreturn]] void ThrowCreateError(const std::string& path, const std::string& reason) {
  throw EFCreateError("Cannot create file \"" + path + "\". " + reason);
}

[[noreturn]] void ThrowCreateError(const std::string& path, int error) {
  ThrowCreateError(path, std::strerror(error));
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

// A hidden name of its own beside the target; each thread draws from its own generator.
std::string TemporaryName(const std::string& name) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temporary = ".";
  temporary.append(name, 0, 200);
  temporary += '.';
  temporary += std::to_string(random() % 1000000000);
  temporary += ".tmp";
  return temporary;
}

bool UnnamedFilesCanBeNamed() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

std::string ProcPathOf(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// The descriptor a name of the process's own open files stands for: /dev/stdout,
// /dev/stderr, /dev/fd/N or /proc/self/fd/N. Such a name is a link to whatever the descriptor
// holds (a file the shell opened for appending, a deleted file, a pipe), so the descriptor
// itself is written, never the name's target, which a rename would put a new file over.
std::optional<int> DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout")
    return STDOUT_FILENO;
  if (path == "/dev/stderr")
    return STDERR_FILENO;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t length = std::strlen(folder);
    if (path.size() <= length || path.compare(0, length, folder) != 0)
      continue;
    int descriptor = 0;
    const char* end = path.data() + path.size();
    const auto [stop, error] = std::from_chars(path.data() + length, end, descriptor);
    if (error == std::errc() && stop == end)
      return descriptor;
  }
  return std::nullopt;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path, Temporary temporary) : path_(path) {
  // A write over the file-size limit then fails as any other write does.
  std::signal(SIGXFSZ, SIG_IGN);
  if (const std::optional<int> descriptor = DescriptorNamed(path)) {
    WriteDescriptor(*descriptor);
    return;
  }
  target_ = ResolvedTarget(path);
  name_ = NameOf(target_);
  struct stat existing {};
  replacing_ = ::stat(target_.c_str(), &existing) == 0;
  if (replacing_ && S_ISDIR(existing.st_mode))
    ThrowCreateError(path_, EISDIR);
  if (replacing_ && !S_ISREG(existing.st_mode)) {
    OpenInPlace();
    return;
  }
  // Renaming would replace even a file that may not be written: refuse it as opening would.
  if (replacing_ && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
    ThrowCreateError(path_, errno);
  folder_ = ::open(FolderOf(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0)
    ThrowCreateError(path_, errno);
  try {
    OpenTemporary(temporary);
  } catch (...) {
    ::close(folder_);  // no destructor runs for a constructor that throws
    throw;
  }
  if (replacing_) {
    // The replaced file's owner (settable by root only) and permission bits carry over;
    // where the owner cannot be kept the new file is simply ours.
    [[maybe_unused]] const int kept_owner = ::fchown(fd_, existing.st_uid, existing.st_gid);
    ::fchmod(fd_, existing.st_mode & 0777);
  }
}

// A device or a pipe is written straight: there is nothing to put in its place. Opened
// without blocking, so that a pipe nobody reads is refused instead of waited for forever
// (and a device waiting for a carrier does not hold the store); then written as usual.
void ReplacingFile::OpenInPlace() {
  in_place_ = true;
  fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    struct stat target {};
    if (error == ENXIO && ::stat(target_.c_str(), &target) == 0 && S_ISFIFO(target.st_mode))
      ThrowCreateError(path_, "It is a pipe that no program reads");
    ThrowCreateError(path_, error);
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    ThrowCreateError(path_, error);
  }
}

// Written at its own position as it stands: not truncated, so that a file opened for
// appending keeps what it held and a group's other lines stay; not renamed over, not
// reopened. A copy of the descriptor is written and closed, the original stays open.
void ReplacingFile::WriteDescriptor(int descriptor) {
  in_place_ = true;
  fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0)
    ThrowWriteError();  // a closed descriptor
}

void ReplacingFile::OpenTemporary(Temporary temporary) {
  if (temporary == Temporary::UnnamedWherePossible && UnnamedFilesCanBeNamed()) {
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed_ = fd_ >= 0;
    if (unnamed_)
      return;
  }
  // The name is registered before the file exists, so that a signal at any moment finds it.
  // The kernel applies the umask to the mode, as for any new file.
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    temporary_ = TemporaryName(name_);
    if (!pending_.Register(folder_, temporary_)) {
      error = EMFILE;
      break;
    }
    fd_ = ::openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      pending_.Created();
      return;
    }
    error = errno;
    pending_.Forget();
  }
  temporary_.clear();
  ThrowCreateError(path_, error);
}

// Gives the unnamed file a hidden name beside the target, registered before it exists.
bool ReplacingFile::NameUnnamedFile() {
  const std::string self = ProcPathOf(fd_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryName(name_);
    if (!pending_.Register(folder_, temporary_)) {
      errno = EMFILE;
      break;
    }
    if (::linkat(AT_FDCWD, self.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      pending_.Created();
      unnamed_ = false;
      return true;
    }
    const int error = errno;
    pending_.Forget();
    errno = error;
    if (error != EEXIST)
      break;
  }
  temporary_.clear();
  return false;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0)
    ::close(fd_);
  if (!committed_ && !temporary_.empty())
    ::unlinkat(folder_, temporary_.c_str(), 0);
  // A handler on another thread may be removing the name right now: the process is ending
  // then, and the folder it unlinks in stays open until it has.
  if (pending_.Forget() && folder_ >= 0)
    ::close(folder_);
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
    written_ += static_cast<std::size_t>(written);
  }
  // A replacement waits for the disk in Commit: this starts the disk on the bytes since the
  // last step and returns at once, so that the wait finds most of the file written.
  if (replacing_ && !in_place_ && written_ - written_back_ >= kWriteBackBytes) {
    ::sync_file_range(fd_, static_cast<off_t>(written_back_),
                      static_cast<off_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
}

void ReplacingFile::WriteAt(const void* bytes, std::size_t count, std::size_t offset) {
  if (!WritesAt())
    throw EInvalidArgument("A pipe or a device takes its bytes in order");
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    // In steps of the write-back size, each handed to the disk once written (a replacement
    // only), so that Commit waits for the last ones only.
    const std::size_t step = std::min(count, kWriteBackBytes);
    for (std::size_t done = 0; done < step;) {
      const ssize_t written =
          ::pwrite(fd_, next + done, step - done, static_cast<off_t>(offset + done));
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        ThrowWriteError();
      done += static_cast<std::size_t>(written);
    }
    if (replacing_)
      ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(step),
                        SYNC_FILE_RANGE_WRITE);
    next += step;
    offset += step;
    count -= step;
  }
}

void ReplacingFile::CloseFile() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    ThrowWriteError();
}

void ReplacingFile::Commit() {
  if (in_place_) {
    CloseFile();
    committed_ = true;
    return;
  }
  if (!replacing_)
    CommitNewName();
  if (!committed_)
    CommitReplacement();
}

// The name did not exist: the complete file takes it at once, without waiting for the disk,
// and without replacing a file that took the name meanwhile (that one is replaced as any
// other, below).
void ReplacingFile::CommitNewName() {
  bool named = false;
  int error = 0;
  if (unnamed_) {
    named =
        ::linkat(AT_FDCWD, ProcPathOf(fd_).c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  } else {
    named = ::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) == 0;
  }
  if (!named) {
    error = errno;
    // EEXIST: the name appeared since; EINVAL: no such rename on this file system (and, on
    // some, EPERM or ENOTSUP: no links). Each is then replaced the durable way.
    if (error == EEXIST || error == EINVAL || error == EPERM || error == ENOTSUP)
      return;
    ThrowCreateError(path_, error);
  }
  committed_ = true;
  if (!unnamed_)
    temporary_.clear();
  pending_.Forget();
  try {
    CloseFile();
  } catch (...) {
    // The system could not write it all after all (a network file system reports it here):
    // the new name does not keep an incomplete file.
    ::unlinkat(folder_, name_.c_str(), 0);
    throw;
  }
}

// An existing file is replaced only by one that is on the disk, so that even a crash leaves
// the earlier file or the complete new one under the name.
void ReplacingFile::CommitReplacement() {
  if (::fsync(fd_) != 0)
    ThrowWriteError();
  if (unnamed_ && !NameUnnamedFile())
    ThrowCreateError(path_, errno);
  CloseFile();
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
    ThrowCreateError(path_, errno);
  committed_ = true;
  temporary_.clear();
}
