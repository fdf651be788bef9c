/*
 * Serves exact reads from a ByteStream through a 64 KiB buffer: Next hands out buffered bytes in
 * place, refilling only when the buffer is empty, and Read copies from Next until the count is met
 * or the stream ends.
 */
#include "platform/codecs/files/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

}  // namespace

BufferedReader::BufferedReader(ByteStream& stream)
    : stream_(stream), buffer_(std::make_unique<std::uint8_t[]>(kBufferBytes)) {}

bool BufferedReader::Fill(std::size_t wanted) {
  // Emptied before the read, so a stream that throws leaves no stale bytes to be handed out again.
  start_ = 0;
  end_ = 0;
  // Only the first fill is limited to what was asked, capped at the buffer's size.
  const std::size_t asked = first_ ? std::min(wanted, kBufferBytes) : kBufferBytes;
  first_ = false;
  end_ = stream_.ReadSome(buffer_.get(), asked);
  return end_ > 0;
}

std::size_t BufferedReader::Next(const std::uint8_t*& bytes, std::size_t count) {
  // Refills only when every buffered byte is used, so a call may return fewer bytes than asked
  // while more remain in the stream.
  if (start_ == end_ && !Fill(count))
    return 0;
  const std::size_t taken = std::min(count, end_ - start_);
  bytes = buffer_.get() + start_;
  start_ += taken;
  return taken;
}

bool BufferedReader::Read(std::uint8_t* into, std::size_t count) {
  while (count > 0) {
    const std::uint8_t* bytes = nullptr;
    const std::size_t taken = Next(bytes, count);
    // The stream ended; the bytes already copied stay in `into`.
    if (taken == 0)
      return false;
    std::memcpy(into, bytes, taken);
    into += taken;
    count -= taken;
  }
  return true;
}
