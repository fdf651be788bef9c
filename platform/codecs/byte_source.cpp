/*
 * MemoryByteSource reads by copying from its memory; a zero count copies nothing.
 */
#include "platform/codecs/byte_source.h"

#include <cstring>

void MemoryByteSource::Read(std::size_t offset, std::size_t count, std::uint8_t* into) {
  if (count > 0)
    std::memcpy(into, bytes_ + offset, count);
}
