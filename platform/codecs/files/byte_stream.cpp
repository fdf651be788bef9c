/*
 * Implements both memory-backed readers: the stream copies its remaining bytes front to back, up
 * to the count asked, and the source copies from any offset the caller keeps in range.
 */
#include "platform/codecs/files/byte_stream.h"

#include <algorithm>
#include <cstring>
#include "platform/codecs/files/byte_source.h"

std::size_t MemoryByteStream::ReadSome(std::uint8_t* into, std::size_t count) {
  // With 10 bytes, offset 8 and 5 asked, 2 are copied and the offset becomes 10; further calls
  // return 0.
  const std::size_t taken = std::min(count, size_ - offset_);
  if (taken > 0)
    std::memcpy(into, bytes_ + offset_, taken);
  offset_ += taken;
  return taken;
}

void MemoryByteSource::Read(std::size_t offset, std::size_t count, std::uint8_t* into) {
  if (count > 0)
    std::memcpy(into, bytes_ + offset, count);
}
