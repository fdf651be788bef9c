/*
 * Chooses and applies one PNG filter per row of 32-bit pixel words, sixteen bytes at a time with
 * SSE2. FilterRow unpacks the row and the row above into red, green and blue bytes after a zeroed
 * lead. It sums each filter's output magnitudes over the whole blocks and the tail, then writes
 * the filter byte and the winning filter's bytes. Unpacked rows persist between calls, so a row
 * handed back as the next call's above is swapped in rather than unpacked again.
 */
#include "platform/codecs/png/png_row_filter.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// Unpack copies a word's bytes with memcpy, which gives red, green and blue in that order only on
// a little-endian machine.
static_assert(std::endian::native == std::endian::little, "a word's bytes are put as it is held");

namespace {

constexpr std::size_t kLead = 16;  // zero bytes before each unpacked row

// The bytes around byte i: its own, the one to the left (three bytes back), above, above left.
struct Neighbours {
  __m128i x, left, up, up_left;
};

__m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

Neighbours LoadNeighbours(const std::uint8_t* row, const std::uint8_t* above) {
  // Left and above-left are three bytes back, the same channel of the previous pixel. For the
  // first pixel they fall in the zero lead, which PNG's rule for bytes before the row requires.
  return {Load(row), Load(row - 3), Load(above), Load(above - 3)};
}

// The means of the bytes, rounded down: the processor's mean rounds up.
__m128i Average(__m128i a, __m128i b) {
  // The processor computes (a + b + 1) >> 1, which is one too high exactly when a + b is odd. For
  // a = 3 and b = 4 it gives 4; less (3 xor 4) & 1 = 1, that makes 3.
  const __m128i rounded_up = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(a, b), rounded_up);
}

__m128i Abs16(__m128i v) {
  return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// Paeth's predictor on eight bytes widened to 16 bits.
__m128i Paeth16(__m128i a, __m128i b, __m128i c) {
  // With p = a + b − c, these are |p − a|, |p − b| and |p − c|. They are kept at 16 bits because a
  // + b − 2c runs from −510 to 510.
  const __m128i to_a = Abs16(_mm_sub_epi16(b, c));
  const __m128i to_b = Abs16(_mm_sub_epi16(a, c));
  const __m128i to_c = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
  // a wins unless another distance is strictly smaller, and b beats c on a tie.
  const __m128i take_a = _mm_andnot_si128(
      _mm_or_si128(_mm_cmpgt_epi16(to_a, to_b), _mm_cmpgt_epi16(to_a, to_c)), _mm_set1_epi16(-1));
  const __m128i take_b = _mm_andnot_si128(_mm_cmpgt_epi16(to_b, to_c), _mm_set1_epi16(-1));
  const __m128i b_or_c = _mm_or_si128(_mm_and_si128(take_b, b), _mm_andnot_si128(take_b, c));
  return _mm_or_si128(_mm_and_si128(take_a, a), _mm_andnot_si128(take_a, b_or_c));
}

__m128i Paeth(const Neighbours& n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = Paeth16(_mm_unpacklo_epi8(n.left, zero), _mm_unpacklo_epi8(n.up, zero),
                              _mm_unpacklo_epi8(n.up_left, zero));
  const __m128i high = Paeth16(_mm_unpackhi_epi8(n.left, zero), _mm_unpackhi_epi8(n.up, zero),
                               _mm_unpackhi_epi8(n.up_left, zero));
  return _mm_packus_epi16(low, high);
}

// The filtered bytes of sixteen bytes of the row.
__m128i Filtered(PngFilter filter, const Neighbours& n) {
  switch (filter) {
    case PngFilter::None:
      return n.x;
    case PngFilter::Sub:
      return _mm_sub_epi8(n.x, n.left);
    case PngFilter::Up:
      return _mm_sub_epi8(n.x, n.up);
    case PngFilter::Average:
      return _mm_sub_epi8(n.x, Average(n.left, n.up));
    case PngFilter::Paeth:
      return _mm_sub_epi8(n.x, Paeth(n));
  }
  return n.x;
}

// The magnitudes of bytes taken as signed, summed in two 64-bit halves.
__m128i SumOfMagnitudes(__m128i bytes) {
  // Taken as unsigned, min(b, 256 − b) is the signed magnitude: 0xFF gives 1 and 0x80 gives 128.
  const __m128i magnitudes = _mm_min_epu8(bytes, _mm_sub_epi8(_mm_setzero_si128(), bytes));
  return _mm_sad_epu8(magnitudes, _mm_setzero_si128());
}

constexpr std::array kFilters = {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average,
                                 PngFilter::Paeth};

}  // namespace

void PngRowFilter::Unpack(const std::uint32_t* words, std::vector<std::uint8_t>& bytes) {
  std::uint8_t* out = bytes.data() + kLead;
  for (int x = 0; x < width_; ++x) {
    // A word 0x00112233 (red 0x11, green 0x22, blue 0x33) becomes 0x00332211, stored as the bytes
    // 11 22 33 00.
    const std::uint32_t rgb = __builtin_bswap32(words[x]) >> 8;
    std::memcpy(out + 3 * x, &rgb, 4);  // the fourth byte is the next pixel's or room
  }
  // Zeroes past the row keep the tail's sixteen-byte load defined and out of the sums.
  std::fill(out + 3 * static_cast<std::size_t>(width_), bytes.data() + bytes.size(), 0);
}

void PngRowFilter::FilterRow(const std::uint32_t* row, const std::uint32_t* above, int width,
                             std::uint8_t* out) {
  const std::size_t bytes = 3 * static_cast<std::size_t>(width);
  if (width != width_) {
    width_ = width;
    row_.assign(kLead + bytes + 16, 0);
    above_.assign(row_.size(), 0);
    unpacked_row_ = nullptr;
  }
  if (above == nullptr) {
    std::fill(above_.begin(), above_.end(), 0);
  } else if (above == unpacked_row_) {
    row_.swap(above_);
  } else {
    Unpack(above, above_);
  }
  Unpack(row, row_);
  unpacked_row_ = row;

  const std::uint8_t* x = row_.data() + kLead;
  const std::uint8_t* up = above_.data() + kLead;
  // Whole blocks of sixteen bytes; the bytes after the row are then left out of the sums.
  const std::size_t whole = bytes / 16 * 16;
  __m128i sums[kFilters.size()];
  std::fill(std::begin(sums), std::end(sums), _mm_setzero_si128());
  for (std::size_t i = 0; i < whole; i += 16) {
    const Neighbours n = LoadNeighbours(x + i, up + i);
    for (std::size_t f = 0; f < kFilters.size(); ++f)
      sums[f] = _mm_add_epi64(sums[f], SumOfMagnitudes(Filtered(kFilters[f], n)));
  }
  const Neighbours tail = LoadNeighbours(x + whole, up + whole);
  alignas(16) std::uint8_t tail_bytes[16];
  PngFilter best = PngFilter::None;
  std::uint64_t best_sum = UINT64_MAX;
  for (std::size_t f = 0; f < kFilters.size(); ++f) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums[f]);
    std::uint64_t sum = halves[0] + halves[1];
    _mm_store_si128(reinterpret_cast<__m128i*>(tail_bytes), Filtered(kFilters[f], tail));
    for (std::size_t i = 0; i < bytes - whole; ++i)
      sum += std::min<unsigned>(tail_bytes[i], 256u - tail_bytes[i]);
    // Strictly smaller, so the first of equal sums wins, in the order None to Paeth.
    if (sum < best_sum) {
      best_sum = sum;
      best = kFilters[f];
    }
  }

  *out++ = static_cast<std::uint8_t>(best);
  for (std::size_t i = 0; i < whole; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     Filtered(best, LoadNeighbours(x + i, up + i)));
  }
  // The tail passes through the aligned buffer, and only its row bytes are copied to out.
  _mm_store_si128(reinterpret_cast<__m128i*>(tail_bytes), Filtered(best, tail));
  std::copy(tail_bytes, tail_bytes + (bytes - whole), out + whole);
}
