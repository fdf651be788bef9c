#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void WriteStandardOutput(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written)
    return;
  const int reason = errno;
  std::clearerr(stdout);
  throw StandardOutputError(std::string("cannot write standard output: ") +
                            (reason != 0 ? std::strerror(reason) : "write failed"));
}
