#pragma once
// A stream whose first bytes were already taken (to read a signature): they are given again
// before the rest of the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/codecs/files/byte_stream.h"

class PrefixedStream final : public ByteStream {
 public:
  PrefixedStream(const std::uint8_t* prefix, std::size_t size, ByteStream& rest)
      : prefix_(prefix), size_(size), rest_(rest) {}

  std::size_t ReadSome(std::uint8_t* into, std::size_t count) override {
    if (offset_ == size_)
      return rest_.ReadSome(into, count);
    const std::size_t taken = std::min(count, size_ - offset_);
    std::memcpy(into, prefix_ + offset_, taken);
    offset_ += taken;
    return taken;
  }

 private:
  const std::uint8_t* prefix_;
  std::size_t size_;
  std::size_t offset_ = 0;
  ByteStream& rest_;
};
