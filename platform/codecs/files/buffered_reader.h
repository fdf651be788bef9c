#pragma once
// Exact reads of a reader's next bytes from a ByteStream, through a buffer of its own: the
// first read takes only the bytes asked for (a format's signature, so that a file that is no
// such picture costs no more), later ones fill the buffer, so that a reader that asks for a
// few bytes at a time costs no system call for each.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codecs/files/byte_stream.h"

class BufferedReader {
 public:
  explicit BufferedReader(ByteStream& stream);

  // Copies the next `count` bytes to `into`; false when the stream ends first (what it
  // held is copied).
  bool Read(std::uint8_t* into, std::size_t count);
  // Up to `count` of the next bytes, where they lie in the buffer (valid until the next
  // call); none (0) only at the end of the stream.
  std::size_t Next(const std::uint8_t*& bytes, std::size_t count);

 private:
  bool Fill(std::size_t wanted);

  ByteStream& stream_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool first_ = true;
};
