#pragma once
// A file's bytes held whole in memory (InputFile::ReadAll): a reader that parses them can go
// no further than what the file holds.

#include <cstddef>
#include <cstdint>
#include <memory>

struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;

  // Room for `capacity` bytes, the `size` held kept. Never more than a picture may take (else
  // "Out of memory"): an endless stream ends in an error, not in the system's out-of-memory
  // killer.
  void Reserve(std::size_t capacity);
};
