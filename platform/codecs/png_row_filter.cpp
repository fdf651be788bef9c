#include "platform/codecs/png_row_filter.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "a word's bytes are put as it is held");

namespace {

// Four bytes at once in a word, none carrying into the next.
constexpr std::uint32_t kHighBits = 0x80808080u;

std::uint32_t ByteDifferences(std::uint32_t a, std::uint32_t b) {
  return ((a | kHighBits) - (b & ~kHighBits)) ^ ((a ^ ~b) & kHighBits);
}

std::uint32_t ByteMeans(std::uint32_t a, std::uint32_t b) {
  return (a & b) + (((a ^ b) >> 1) & ~kHighBits);
}

// The means of the bytes of four pixels, rounded down: the processor's mean rounds up.
__m128i ByteMeans(__m128i a, __m128i b) {
  const __m128i rounded_up = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(a, b), rounded_up);
}

__m128i LoadPixels(const std::uint32_t* words) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}

// Red, green and blue of `word` at out[0..2], and a 0 at out[3]: one store for three bytes.
void PutRgbAndOne(std::uint8_t* out, std::uint32_t word) {
  const std::uint32_t bytes = __builtin_bswap32(word) >> 8;
  std::memcpy(out, &bytes, 4);
}

}  // namespace

void AverageFilterRow(const std::uint32_t* row, const std::uint32_t* above, int width,
                      std::uint8_t* out) {
  *out++ = kPngAverageFilter;
  const auto up = [above](int x) { return above != nullptr ? above[x] : 0u; };
  PutRgbAndOne(out, ByteDifferences(row[0], ByteMeans(0u, up(0))));
  int x = 1;
  // Four pixels at once, each with the one to its left.
  for (; x + 4 <= width; x += 4) {
    const __m128i above_four = above != nullptr ? LoadPixels(above + x) : _mm_setzero_si128();
    const __m128i filtered =
        _mm_sub_epi8(LoadPixels(row + x), ByteMeans(LoadPixels(row + x - 1), above_four));
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(filtered));
    const auto high =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(filtered, filtered)));
    PutRgbAndOne(out + 3 * x, static_cast<std::uint32_t>(low));
    PutRgbAndOne(out + 3 * x + 3, static_cast<std::uint32_t>(low >> 32));
    PutRgbAndOne(out + 3 * x + 6, static_cast<std::uint32_t>(high));
    PutRgbAndOne(out + 3 * x + 9, static_cast<std::uint32_t>(high >> 32));
  }
  for (; x < width; ++x)
    PutRgbAndOne(out + 3 * x, ByteDifferences(row[x], ByteMeans(row[x - 1], up(x))));
}
