#include "engine/fast_streamed_row.h"

#include <emmintrin.h>

#include <cstring>

void StreamedRow::Advance(std::size_t words) {
  const std::size_t count = count_ + words;
  std::uint32_t* to = next_;
  std::size_t done = 0;
  // Plain stores up to the first 32-byte boundary: only at the start of a row.
  while (done < count && (reinterpret_cast<std::uintptr_t>(to) & 31) != 0)
    to[0] = buffer_[done++], ++to;
  const std::size_t streamed = (count - done) / kStreamedGroupWords * kStreamedGroupWords;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer does not check non-temporal stores: plain ones let it see every word.
  std::memcpy(to, buffer_ + done, streamed * sizeof(std::uint32_t));
#else
  stream_words_(to, buffer_ + done, streamed);
#endif
  done += streamed;
  next_ = to + streamed;
  count_ = count - done;
  std::memmove(buffer_, buffer_ + done, count_ * sizeof(std::uint32_t));
}

void StreamedRow::Finish() {
  for (std::size_t i = 0; i < count_; ++i)
    next_[i] = buffer_[i];
  next_ += count_;
  count_ = 0;
}

void StreamingDone() {
  _mm_sfence();
}
