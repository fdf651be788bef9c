/*
 * Test helpers for inputs that claim more than they hold or never end. They provide a stream
 * wrapper that tallies the bytes read, a forked child that reports how far some work raises peak
 * resident memory, a writer of sparse files, and a named pipe fed by its own thread. The pipe's
 * thread writes the given bytes and then zeros until the reader closes its end, and `fed_` is read
 * by Fed only after that thread has been joined.
 */
#include "endless_inputs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

// Adds what the inner stream actually returned, not what was asked for, so a short read of 3 bytes
// out of 4096 adds 3.
std::size_t CountingStream::ReadSome(std::uint8_t* into, std::size_t count) {
  const std::size_t got = inner_.ReadSome(into, count);
  taken_ += got;
  return got;
}

namespace {

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

// Runs the work in a forked child, so the peak it measures is not raised by anything the test
// process did earlier. Exceptions from the work are swallowed there.
std::size_t PeakResidentGrowth(const std::function<void()>& work) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0)
    throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const long before = PeakResidentKiB();
    try {
      work();
    } catch (...) {
    }
    const long growth = PeakResidentKiB() - before;
    (void)!write(pipe_ends[1], &growth, sizeof growth);
    _exit(0);
  }
  close(pipe_ends[1]);
  long growth = -1;
  // If the child dies before writing, `read` returns fewer bytes than a long, and the function
  // throws instead of returning a size.
  const ssize_t got = read(pipe_ends[0], &growth, sizeof growth);
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  if (got != sizeof growth || growth < 0)
    throw std::runtime_error("the child did not report");
  // Converts kibibytes to bytes: a growth of 2048 KiB gives 2,097,152 bytes.
  return static_cast<std::size_t>(growth) * 1024;
}

void WriteSparseFile(const std::string& path, const std::vector<std::uint8_t>& start,
                     std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // ftruncate lengthens the file without writing the bytes past `start`, so a 4 GiB file costs
  // almost nothing on disk.
  if (fd < 0 || write(fd, start.data(), start.size()) != static_cast<ssize_t>(start.size()) ||
      ftruncate(fd, static_cast<off_t>(size)) != 0)
    throw std::runtime_error("cannot write " + path);
  close(fd);
}

EndlessFifo::EndlessFifo(const std::string& path, std::vector<std::uint8_t> start) {
  if (mkfifo(path.c_str(), 0600) != 0)
    throw std::runtime_error("cannot make " + path);
  // The writer thread's `open` blocks until a reader opens the FIFO, so the constructor returns at
  // once and the test can then open the path.
  writer_ = std::thread([this, path, start = std::move(start)] {
    // A write to a pipe its reader closed then fails with EPIPE instead of ending the test.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
      return;
    // After `start`, the same 64 KiB block of zeros is written over and over.
    const std::vector<std::uint8_t> zeros(64 * 1024);
    bool first = true;
    for (;;) {
      const std::vector<std::uint8_t>& bytes = first ? start : zeros;
      first = false;
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
          continue;
        // Once the reader closes its end, the write fails with EPIPE because SIGPIPE is blocked,
        // and the thread closes its end and stops.
        if (wrote <= 0) {
          close(fd);
          return;
        }
        done += static_cast<std::size_t>(wrote);
        fed_ += static_cast<std::size_t>(wrote);
      }
    }
  });
}

// Joins the writer first, so it blocks until the reader has closed the pipe. Only then is `fed_`
// read, with no other thread still changing it.
std::size_t EndlessFifo::Fed() {
  if (writer_.joinable())
    writer_.join();
  return fed_;
}

EndlessFifo::~EndlessFifo() {
  if (writer_.joinable())
    writer_.join();
}
