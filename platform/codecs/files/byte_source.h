#pragma once
// The bytes of a picture file, read where the reader asks for them: from the file itself
// where it can be read at any offset, or from memory.

#include <cstddef>
#include <cstdint>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Size() const = 0;
  // Copies `count` bytes from `offset`, which the caller keeps within Size(). EReadError
  // ("Stream read error") when they cannot be read (a file shortened meanwhile).
  virtual void Read(std::size_t offset, std::size_t count, std::uint8_t* into) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::size_t Size() const override { return size_; }
  void Read(std::size_t offset, std::size_t count, std::uint8_t* into) override;

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};
