#include "engine/fast_streamed_row.h"

#include <emmintrin.h>

#include <cstring>

void StreamedRow::Advance(std::size_t words) {
  // Locals throughout: the vector stores may alias any object, members included.
  const std::size_t count = count_ + words;
  const std::uint32_t* from = buffer_;
  std::uint32_t* to = next_;
  std::size_t done = 0;
  // Plain stores up to the first 16-byte boundary: only at the start of a row.
  while (done < count && (reinterpret_cast<std::uintptr_t>(to) & 15) != 0)
    to[0] = from[done++], ++to;
  for (; done + 4 <= count; done += 4, to += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
  next_ = to;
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
