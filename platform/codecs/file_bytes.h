#pragma once
// A file's bytes held whole in memory (InputFile::ReadAll): a reader that parses them can go
// no further than what the file holds.

#include <cstddef>
#include <cstdint>
#include <memory>

struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};
