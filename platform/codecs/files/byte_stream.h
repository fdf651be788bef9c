#pragma once
// The bytes of a picture file read front to back, as far as a reader asks for them: from a
// file, a pipe or a device without holding it whole, or from memory.

#include <cstddef>
#include <cstdint>

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to `count` bytes into `into` and returns how many: at least one unless the
  // stream has ended, 0 then. EReadError ("Stream read error") when reading fails.
  virtual std::size_t ReadSome(std::uint8_t* into, std::size_t count) = 0;
};

class MemoryByteStream final : public ByteStream {
 public:
  MemoryByteStream(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::size_t ReadSome(std::uint8_t* into, std::size_t count) override;

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t offset_ = 0;
};
