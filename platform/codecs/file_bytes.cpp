#include "platform/codecs/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
  throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(error));
}

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
  if (!data)
    throw EOutOfMemory();
  return data;
}

// Reads up to `count` bytes, retrying after signals; fewer only at the end of the file.
std::size_t ReadFully(int fd, std::uint8_t* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, into + done, count - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw EReadError("Stream read error");
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    ThrowOpenError(path, errno);
  FileDescriptor file(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0)
    ThrowOpenError(path, errno);
  if (S_ISDIR(status.st_mode))
    ThrowOpenError(path, EISDIR);

  // A regular file's size is known up front; anything else (a pipe) is read in growing steps.
  std::size_t capacity = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
  FileBytes bytes;
  bytes.data = Allocate(capacity);
  for (;;) {
    bytes.size += ReadFully(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (bytes.size < capacity)
      break;
    // Full: the file may have grown, or its size was unknown. Probe for more.
    std::uint8_t probe = 0;
    if (ReadFully(fd, &probe, 1) == 0)
      break;
    const std::size_t larger = CheckedAdd(CheckedMul(capacity, 2), 4096);
    auto grown = Allocate(larger);
    std::memcpy(grown.get(), bytes.data.get(), bytes.size);
    grown[bytes.size++] = probe;
    bytes.data = std::move(grown);
    capacity = larger;
  }
  return bytes;
}
