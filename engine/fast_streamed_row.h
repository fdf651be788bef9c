#pragma once
// One destination row written through a small buffer that stays in the first-level cache and
// is sent on with non-temporal stores. The destinations are far larger than the caches;
// streaming stores spare the processor the reading of every line that is only overwritten.
//
// The kernels write into Space(); Advance() then sends on every whole aligned 32-byte group
// with the kernel set's streaming copy, keeping the few words of a group not yet complete.
// Finish() writes what is left with plain stores. The caller ends the pass with
// StreamingDone() so that later plain reads and writes see the streamed words.

#include <cstddef>
#include <cstdint>

#include "engine/fast_row_kernels.h"

class StreamedRow {
 public:
  // Room for the largest chunk of words a caller adds at once: 16 KiB, a third of the
  // first-level cache of current processors.
  static constexpr std::size_t kChunkWords = 4096;

  StreamedRow(std::uint32_t* destination, const FastRowKernels& kernels)
      : next_(destination), stream_words_(kernels.stream_words) {}
  StreamedRow(const StreamedRow&) = delete;
  StreamedRow& operator=(const StreamedRow&) = delete;

  std::uint32_t* Space() { return buffer_ + count_; }
  void Put(std::uint32_t word) { buffer_[count_++] = word; }
  void Advance(std::size_t words);
  void Finish();

 private:
  std::uint32_t* next_;  // where buffer_[0] goes
  StreamWordsKernel stream_words_;
  std::size_t count_ = 0;  // words in the buffer
  alignas(64) std::uint32_t buffer_[kChunkWords + 2 * kStreamedGroupWords];
};

void StreamingDone();
