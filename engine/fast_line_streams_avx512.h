#pragma once
// How the AVX-512 kernels put a row's words straight into the destination, sixteen at a time,
// on whole 64-byte lines with non-temporal stores. Built only into the AVX-512 kernels.
//
// Internal linkage on purpose: only the file built for AVX-512 may include this.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// Where one row's words go on 64-byte lines: `lead` words before its first line boundary, and
// the permutation that takes a line from two vectors side by side (the last 16 - lead words
// of one, then the first lead words of the next).
struct LineSplit {
  explicit LineSplit(std::uint32_t* row)
      : lead(static_cast<unsigned>((64 - (reinterpret_cast<std::uintptr_t>(row) & 63)) & 63) / 4),
        shift(_mm512_add_epi32(
            _mm512_set1_epi32(static_cast<int>(lead)),
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15))) {}
  __m512i Line(__m512i first, __m512i second) const {
    return _mm512_permutex2var_epi32(first, shift, second);
  }
  unsigned lead;
  __m512i shift;
};

// The words of one row in order, sixteen at a time: the words before the first 64-byte
// boundary and those after the last full line with plain masked stores, every line between
// with one non-temporal store of the tail of one vector and the head of the next.
class AlignedStream {
 public:
  explicit AlignedStream(std::uint32_t* base) : base_(base), split_(base) {}

  void Push(__m512i words) {
    const unsigned lead = split_.lead;
    if (lead == 0) {  // rows on a line boundary (the usual case): no realigning
      _mm512_stream_si512(reinterpret_cast<__m512i*>(base_ + 16 * pushed_), words);
      ++pushed_;
      return;
    }
    if (pushed_ == 0)
      _mm512_mask_storeu_epi32(base_, static_cast<__mmask16>((1u << lead) - 1), words);
    else
      _mm512_stream_si512(reinterpret_cast<__m512i*>(base_ + lead + 16 * (pushed_ - 1)),
                          split_.Line(pending_, words));
    pending_ = words;
    ++pushed_;
  }

  // Stores what no line has taken yet; returns the number of words written in all.
  std::size_t Finish() {
    if (pushed_ == 0 || split_.lead == 0)
      return 16 * pushed_;
    _mm512_mask_storeu_epi32(base_ + 16 * (pushed_ - 1),
                             static_cast<__mmask16>(0xFFFFu << split_.lead), pending_);
    return 16 * pushed_;
  }

 private:
  std::uint32_t* base_;
  LineSplit split_;
  __m512i pending_ = _mm512_setzero_si512();
  std::size_t pushed_ = 0;
};

}  // namespace
