#pragma once
// How the AVX2 kernels put a row's words straight into the destination, eight at a time, on
// whole 32-byte groups with non-temporal stores. Built only into the AVX2 kernels.
//
// Internal linkage on purpose: only the file built for AVX2 may include this.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// The words of one row in order, eight at a time: the words before the first 32-byte boundary
// and those after the last whole group with masked stores, every group between with one
// non-temporal store of the tail of one vector and the head of the next.
class GroupStream {
 public:
  explicit GroupStream(std::uint32_t* base)
      : base_(base),
        lead_(static_cast<int>((32 - (reinterpret_cast<std::uintptr_t>(base) & 31)) & 31) / 4) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i shifted = _mm256_add_epi32(lanes, _mm256_set1_epi32(lead_));
    index_ = _mm256_and_si256(shifted, _mm256_set1_epi32(7));
    from_next_ = _mm256_cmpgt_epi32(shifted, _mm256_set1_epi32(7));
    lead_lanes_ = _mm256_cmpgt_epi32(_mm256_set1_epi32(lead_), lanes);
  }

  void Push(__m256i words) {
    if (lead_ == 0) {  // rows on a group boundary: no realigning
      _mm256_stream_si256(reinterpret_cast<__m256i*>(base_ + 8 * pushed_), words);
      ++pushed_;
      return;
    }
    if (pushed_ == 0)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(base_), lead_lanes_, words);
    else
      _mm256_stream_si256(reinterpret_cast<__m256i*>(base_ + lead_ + 8 * (pushed_ - 1)),
                          Group(pending_, words));
    pending_ = words;
    ++pushed_;
  }

  // Stores what no group has taken yet.
  void Finish() {
    if (pushed_ == 0 || lead_ == 0)
      return;
    _mm256_maskstore_epi32(reinterpret_cast<int*>(base_ + 8 * (pushed_ - 1)),
                           _mm256_xor_si256(lead_lanes_, _mm256_set1_epi32(-1)), pending_);
  }

 private:
  // Words lead_ to lead_ + 7 of `first` and `second` side by side.
  __m256i Group(__m256i first, __m256i second) const {
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(first, index_),
                              _mm256_permutevar8x32_epi32(second, index_), from_next_);
  }

  std::uint32_t* base_;
  int lead_;
  __m256i index_, from_next_, lead_lanes_;
  __m256i pending_ = _mm256_setzero_si256();
  std::size_t pushed_ = 0;
};

}  // namespace
