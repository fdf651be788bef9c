/*
 * Opens a picture file with POSIX calls and reads it in three ways: at any offset with pread for a
 * regular file, front to back with read for a file of any kind, or whole into FileBytes. Open
 * failures become EFOpenError with the system's message, read failures EReadError. ReadAll starts
 * from the size fstat gave and grows its buffer only while a one-byte probe finds more data,
 * checking each size against the memory budget.
 */
#include "platform/codecs/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/bitmap/pixel_budget.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
  throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(error));
}

[[noreturn]] void ThrowReadError() {
  throw EReadError("Stream read error");
}

// Reads up to `count` bytes, retrying after signals; fewer only at the end of the file.
std::size_t ReadUpTo(int fd, std::uint8_t* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, into + done, count - done);
    // A read interrupted by a signal is retried rather than reported.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      ThrowReadError();
    // End of file: fewer bytes than asked are returned.
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    ThrowOpenError(path, errno);
  struct stat status {};
  // A folder may open read-only, so it is refused here with EISDIR's text; the descriptor is
  // closed before throwing, since the destructor does not run for a failed constructor.
  const int error = ::fstat(fd_, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd_);
    ThrowOpenError(path, error);
  }
  // Only a regular file gets a size; for any other kind Size() stays 0.
  seekable_ = S_ISREG(status.st_mode);
  if (seekable_)
    size_ = static_cast<std::size_t>(status.st_size);
}

InputFile::~InputFile() {
  ::close(fd_);
}

void InputFile::Read(std::size_t offset, std::size_t count, std::uint8_t* into) {
  std::size_t done = 0;
  while (done < count) {
    // pread leaves the file position alone, so offset reads do not disturb ReadSome or ReadAll.
    const ssize_t got = ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    // A return of 0 means the file ends before the bytes the caller counted on, which is an error
    // here, unlike in ReadSome.
    if (got <= 0)
      ThrowReadError();
    done += static_cast<std::size_t>(got);
  }
}

std::size_t InputFile::ReadSome(std::uint8_t* into, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, count);
    // A return of 0 is the end of the stream.
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      ThrowReadError();
  }
}

FileBytes InputFile::ReadAll() {
  // A regular file's size is known up front; anything else is read in growing steps.
  std::size_t capacity = size_;
  FileBytes bytes;
  bytes.Reserve(capacity);
  for (;;) {
    bytes.size += ReadUpTo(fd_, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (bytes.size < capacity)
      break;
    // Full: the file may have grown, or its size was unknown. Probe for more.
    std::uint8_t probe = 0;
    // A regular file read to its known size costs one probe returning 0 and no second buffer.
    if (ReadUpTo(fd_, &probe, 1) == 0)
      break;
    // Grows from 0 to 4096, then to 12288, 28672 and so on, so a stream of unknown length is
    // copied a logarithmic number of times.
    const std::size_t larger = CheckedAdd(CheckedMul(capacity, 2), 4096);
    bytes.Reserve(larger);
    // The probed byte belongs after the bytes already held.
    bytes.data[bytes.size++] = probe;
    capacity = larger;
  }
  return bytes;
}

void FileBytes::Reserve(std::size_t capacity) {
  // Checked before allocating, so a stream that never ends is stopped by the budget, not by the
  // system's memory.
  CheckMemoryBudget(capacity);
  std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow)
                                             std::uint8_t[capacity == 0 ? 1 : capacity]);
  if (!larger)
    throw EOutOfMemory();
  // The bytes already held are carried over into the new buffer.
  if (size > 0)
    std::memcpy(larger.get(), data.get(), size);
  data = std::move(larger);
}
