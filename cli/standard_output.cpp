/*
 * Writes standard output and reports a failure as an exception. It also picks a picture form from
 * the path that the /proc link of descriptor 1 names.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

void WriteStandardOutput(const std::string& text) {
  // errno is cleared first, so a failure that sets no errno reads "write failed" rather than a
  // stale reason.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written)
    return;
  const int reason = errno;
  // Clearing the stream's error flag lets a later write be tried afresh.
  std::clearerr(stdout);
  throw StandardOutputError(std::string("cannot write standard output: ") +
                            (reason != 0 ? std::strerror(reason) : "write failed"));
}

PictureFileKind StandardOutputKind() {
  std::error_code error;
  std::string name = std::filesystem::read_symlink("/proc/self/fd/1", error).string();
  // A deleted file keeps the name it had, with this said after it.
  const std::string deleted = " (deleted)";
  struct stat status {};
  // The suffix is stripped only when the file has no links left, so a live file whose name really
  // ends that way keeps its name.
  if (::fstat(STDOUT_FILENO, &status) == 0 && status.st_nlink == 0 &&
      name.size() > deleted.size() &&
      name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
    name.resize(name.size() - deleted.size());
  // Only a file has a name there: a pipe reads "pipe:[inode]".
  if (error || name.empty() || name[0] != '/')
    return PictureFileKind::Bmp;
  const PictureFileKind kind = PictureFileKindOf(name);
  return kind == PictureFileKind::Unsupported ? PictureFileKind::Bmp : kind;
}
