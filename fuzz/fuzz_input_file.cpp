/*
 * Writes each fuzz input over one scratch file per process, under TMPDIR or /tmp and named by the
 * process id, and aborts if the bytes cannot be written.
 */
#include "fuzz/fuzz_input_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

const std::string& WriteFuzzInputFile(const std::uint8_t* data, std::size_t size,
                                      const char* extension) {
  // Built at the first call only, so later calls reuse that path and its extension.
  static const std::string path = [extension] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/fuzz-input-" + std::to_string(getpid()) +
           extension;
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}
