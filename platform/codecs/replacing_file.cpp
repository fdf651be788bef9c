#include "platform/codecs/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/core/exception.h"

namespace {

// What is written is handed to the disk in steps of this size, while the rest is being made.
constexpr std::size_t kWriteBackBytes = std::size_t{8} << 20;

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

// A hidden name of its own beside the target.
std::string TemporaryName(const std::string& target) {
  static std::mt19937_64 random{std::random_device{}()};
  return FolderOf(target) + "/." + NameOf(target).substr(0, 200) + "." +
         std::to_string(random() % 1000000000) + ".tmp";
}

// Opens a new file beside the target under a hidden name of its own. The kernel applies
// the umask to the mode, as for any new file.
int OpenNamedTemporary(const std::string& target, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// An unnamed file in the target's folder, or -1 where the file system has none (or where
// /proc, through which it is linked, is missing).
int OpenUnnamedTemporary(const std::string& target) {
  if (::access("/proc/self/fd", X_OK) != 0)
    return -1;
  return ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// The named temporary that a terminating signal removes before it ends the process.
char pending_name[PATH_MAX + 256];
volatile std::sig_atomic_t name_pending = 0;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void RemovePendingNameAndEnd(int signal) {
  if (name_pending)
    ::unlink(pending_name);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Gives the unnamed file `fd` the hidden name `temporary` beside the target.
bool LinkUnnamed(int fd, const std::string& target, std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(target);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

}  // namespace

// While it lives, the ending signals whose action is to end the process remove `name`
// first; signals that are ignored or handled elsewhere keep their handlers.
class PendingName {
 public:
  explicit PendingName(const std::string& name) {
    if (name.empty() || name.size() >= sizeof pending_name)
      return;
    std::memcpy(pending_name, name.c_str(), name.size() + 1);
    name_pending = 1;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction current {};
      ::sigaction(kEndingSignals[i], nullptr, &current);
      if (current.sa_handler != SIG_DFL)
        continue;
      struct sigaction removing {};
      removing.sa_handler = RemovePendingNameAndEnd;
      sigemptyset(&removing.sa_mask);
      installed_[i] = ::sigaction(kEndingSignals[i], &removing, nullptr) == 0;
    }
  }
  ~PendingName() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i])
        std::signal(kEndingSignals[i], SIG_DFL);
    }
    name_pending = 0;
  }
  PendingName(const PendingName&) = delete;
  PendingName& operator=(const PendingName&) = delete;

 private:
  bool installed_[std::size(kEndingSignals)] = {};
};

ReplacingFile::ReplacingFile(const std::string& path, Temporary temporary)
    : path_(path), target_(ResolvedTarget(path)) {
  // A write over the file-size limit then fails as any other write does.
  std::signal(SIGXFSZ, SIG_IGN);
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
  if (temporary == Temporary::UnnamedWherePossible)
    fd_ = OpenUnnamedTemporary(target_);
  unnamed_ = fd_ >= 0;
  if (!unnamed_)
    fd_ = OpenNamedTemporary(target_, temporary_);
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    ThrowCreateError(path_, error);
  }
  if (!unnamed_)
    pending_ = std::make_unique<PendingName>(temporary_);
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
    written_ += static_cast<std::size_t>(written);
  }
  // Starts the disk on the bytes since the last step and returns at once; the fsync of Commit
  // then finds most of the file on the disk. A file that has no such writing (a pipe) loses
  // nothing by it.
  if (written_ - written_back_ >= kWriteBackBytes) {
    ::sync_file_range(fd_, static_cast<off_t>(written_back_),
                      static_cast<off_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
}

void ReplacingFile::Commit() {
  if (temporary_.empty() && !unnamed_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
      ThrowWriteError();
    committed_ = true;
    return;
  }
  if (::fsync(fd_) != 0)
    ThrowWriteError();
  if (unnamed_) {
    // Named only now, for the moment until the rename; a signal then still removes it.
    if (!LinkUnnamed(fd_, target_, temporary_)) {
      const int error = errno;
      temporary_.clear();
      ThrowCreateError(path_, error);
    }
    pending_ = std::make_unique<PendingName>(temporary_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    ThrowWriteError();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    ThrowCreateError(path_, errno);
  committed_ = true;
  pending_.reset();
  // Makes the rename itself durable; a folder that cannot be synced loses nothing now.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}
