#pragma once
// A picture file read whole into memory: the BMP, JPEG and PNG readers parse from memory, so
// no read can go past the end of what the file holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

// The whole content of the file at `path`. Errors: EFOpenError ("Cannot open file "%s". %s",
// with the system's text), EReadError ("Stream read error") when reading fails part way,
// EOutOfMemory when the file does not fit in memory.
FileBytes ReadFileBytes(const std::string& path);
