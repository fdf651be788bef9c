// Row kernels for the x86-64 baseline (SSE2 only). Two-fold: sixteen bytes of words at a time
// with byte averages. Three-fold: one pixel per vector, its four channels in single precision,
// each pixel's products carried to the next cell.

#include <emmintrin.h>

#include "engine/fast_byte_mixes.h"
#include "engine/fast_row_kernels.h"
#include "engine/fast_word_blends.h"

namespace {

using Word = std::uint32_t;

__m128i Load4(const Word* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store4(Word* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

struct Sse2Ops {
  using Vector = __m128i;
  static Vector Average(Vector a, Vector b) { return _mm_avg_epu8(a, b); }
  static Vector SubtractBytes(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
  static Vector Bytes(char value) { return _mm_set1_epi8(value); }
  static Vector Words(int value) { return _mm_set1_epi32(value); }
};
using Mixes = ByteMixes<Sse2Ops>;

void StorePairs(Word* out, __m128i even, __m128i odd) {
  Store4(out, _mm_unpacklo_epi32(even, odd));
  Store4(out + 4, _mm_unpackhi_epi32(even, odd));
}

void PlainCells2x(Word* out, const Word* s, std::size_t count) {
  std::size_t c = 0;
  for (; c + 4 <= count; c += 4) {
    const __m128i current = Load4(s + c);
    StorePairs(out + 2 * c, current, Mixes::HalfMix(current, Load4(s + c + 1)));
  }
  PlainCells2xTail(out, s, c, count);
}

void BlendCells2x(Word* out, const Word* s, const Word* t, std::size_t count) {
  std::size_t c = 0;
  for (; c + 4 <= count; c += 4) {
    const __m128i current = Load4(s + c), below = Load4(t + c);
    StorePairs(out + 2 * c, Mixes::HalfMix(current, below),
               Mixes::QuarterMix(current, Load4(s + c + 1), below, Load4(t + c + 1)));
  }
  BlendCells2xTail(out, s, t, c, count);
}

// One pixel's channels as 32-bit integers (top byte included) and as floats.
__m128i Widen(Word word) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero),
                            zero);
}

// A weight in the three colour lanes and 0 in the top-byte lane.
__m128 Weight(float w) {
  return _mm_setr_ps(w, w, w, 0.0f);
}

// Four words of 32-bit channels (each 0 to 255) packed into bytes, in order.
__m128i Pack4(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

__m128i Round(__m128 v) {
  return _mm_cvtps_epi32(v);  // to nearest, ties to even
}

struct TwoWeightTerms {
  __m128i whole;  // the pixel's channels, top byte included
  __m128 near, far;

  explicit TwoWeightTerms(Word word) : whole(Widen(word)) {
    const __m128 value = _mm_cvtepi32_ps(whole);
    near = _mm_mul_ps(value, Weight(kFastNear2));
    far = _mm_mul_ps(value, Weight(kFastFar2));
  }
};

void PlainCells3x(Word* out, const Word* s, std::size_t count) {
  std::size_t c = 0;
  if (count >= 4) {
    TwoWeightTerms current(s[0]);
    for (; c + 4 <= count; c += 4) {
      __m128i words[12];
      for (int k = 0; k < 4; ++k) {
        const TwoWeightTerms right(s[c + k + 1]);
        words[3 * k] = current.whole;
        words[3 * k + 1] = Round(_mm_add_ps(current.near, right.far));
        words[3 * k + 2] = Round(_mm_add_ps(right.near, current.far));
        current = right;
      }
      for (int v = 0; v < 3; ++v)
        Store4(out + 3 * c + 4 * v,
               Pack4(words[4 * v], words[4 * v + 1], words[4 * v + 2], words[4 * v + 3]));
    }
  }
  PlainCells3xTail(out, s, c, count);
}

struct AllTerms {
  __m128 near2, far2, nearest4, adjacent4, farthest4;

  explicit AllTerms(Word word) {
    const __m128 value = _mm_cvtepi32_ps(Widen(word));
    near2 = _mm_mul_ps(value, Weight(kFastNear2));
    far2 = _mm_mul_ps(value, Weight(kFastFar2));
    nearest4 = _mm_mul_ps(value, Weight(kFastNearest4));
    adjacent4 = _mm_mul_ps(value, Weight(kFastAdjacent4));
    farthest4 = _mm_mul_ps(value, Weight(kFastFarthest4));
  }
};

__m128i FourWeight(__m128 nearest, __m128 upper_adjacent, __m128 lower_adjacent, __m128 farthest) {
  return Round(
      _mm_add_ps(_mm_add_ps(_mm_add_ps(nearest, upper_adjacent), lower_adjacent), farthest));
}

void BlendCells3x(Word* upper, Word* lower, const Word* s, const Word* t, std::size_t count) {
  std::size_t c = 0;
  if (count >= 4) {
    AllTerms current(s[0]), below(t[0]);
    for (; c + 4 <= count; c += 4) {
      __m128i up[12], down[12];
      for (int k = 0; k < 4; ++k) {
        const AllTerms right(s[c + k + 1]), below_right(t[c + k + 1]);
        up[3 * k] = Round(_mm_add_ps(current.near2, below.far2));
        up[3 * k + 1] =
            FourWeight(current.nearest4, right.adjacent4, below.adjacent4, below_right.farthest4);
        up[3 * k + 2] =
            FourWeight(right.nearest4, current.adjacent4, below_right.adjacent4, below.farthest4);
        down[3 * k] = Round(_mm_add_ps(below.near2, current.far2));
        down[3 * k + 1] =
            FourWeight(below.nearest4, current.adjacent4, below_right.adjacent4, right.farthest4);
        down[3 * k + 2] =
            FourWeight(below_right.nearest4, right.adjacent4, below.adjacent4, current.farthest4);
        current = right;
        below = below_right;
      }
      for (int v = 0; v < 3; ++v) {
        Store4(upper + 3 * c + 4 * v,
               Pack4(up[4 * v], up[4 * v + 1], up[4 * v + 2], up[4 * v + 3]));
        Store4(lower + 3 * c + 4 * v,
               Pack4(down[4 * v], down[4 * v + 1], down[4 * v + 2], down[4 * v + 3]));
      }
    }
  }
  BlendCells3xTail(upper, lower, s, t, c, count);
}

}  // namespace

const FastRowKernels& Sse2RowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = PlainCells2x,
      .blend_cells_2x = BlendCells2x,
      .plain_cells_3x = PlainCells3x,
      .blend_cells_3x = BlendCells3x,
  };
  return kernels;
}
