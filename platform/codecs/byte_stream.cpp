/*
 * MemoryByteStream hands out its bytes front to back, clamped to what remains, returning 0 at the
 * end.
 */
#include "platform/codecs/byte_stream.h"

#include <algorithm>
#include <cstring>

std::size_t MemoryByteStream::ReadSome(std::uint8_t* into, std::size_t count) {
  const std::size_t taken = std::min(count, size_ - offset_);
  if (taken > 0)
    std::memcpy(into, bytes_ + offset_, taken);
  offset_ += taken;
  return taken;
}
