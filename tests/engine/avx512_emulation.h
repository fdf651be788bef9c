#pragma once
// Forced ahead of the AVX-512 kernel sources when the tests build them a second time for
// processors without AVX-512: SIMDe's native aliases turn every _mm512_* call into portable
// code (AVX2 underneath), so the very kernels the programs run on AVX-512 hardware are checked
// on any processor with AVX2. Test builds only.
//
// The compiler's own intrinsics headers come first: SIMDe's aliases then cover their names.

#include <immintrin.h>

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Stand-ins for the few intrinsics this SIMDe lacks, each as the instruction behaves: masked
// loads and stores touch only their lanes' words, and a streaming store faults unless its
// address lies on a 64-byte boundary.
namespace avx512_emulation {

struct Lanes {
  std::int32_t of[16];
};
inline Lanes LanesOf(simde__m512i v) {
  Lanes lanes;
  std::memcpy(lanes.of, &v, sizeof lanes.of);
  return lanes;
}
inline simde__m512i VectorOf(const Lanes& lanes) {
  simde__m512i v;
  std::memcpy(&v, lanes.of, sizeof lanes.of);
  return v;
}

inline void StreamSi512(void* to, simde__m512i v) {
  if (reinterpret_cast<std::uintptr_t>(to) % 64 != 0)
    std::abort();  // the instruction's general-protection fault
  std::memcpy(to, &v, 64);
}

inline void MaskStoreuEpi32(void* to, simde__mmask16 mask, simde__m512i v) {
  const Lanes lanes = LanesOf(v);
  for (int i = 0; i < 16; ++i)
    if (mask >> i & 1)
      std::memcpy(static_cast<char*>(to) + 4 * i, &lanes.of[i], 4);
}

inline simde__m512i MaskzLoaduEpi32(simde__mmask16 mask, const void* from) {
  Lanes lanes{};
  for (int i = 0; i < 16; ++i)
    if (mask >> i & 1)
      std::memcpy(&lanes.of[i], static_cast<const char*>(from) + 4 * i, 4);
  return VectorOf(lanes);
}

// Lanes `shift` to `shift` + 15 of `low` followed by `high`.
inline simde__m512i AlignrEpi32(simde__m512i high, simde__m512i low, int shift) {
  const Lanes h = LanesOf(high), l = LanesOf(low);
  Lanes out;
  for (int i = 0; i < 16; ++i) {
    const int n = i + (shift & 15);
    out.of[i] = n < 16 ? l.of[n] : h.of[n - 16];
  }
  return VectorOf(out);
}

inline simde__m512i MaskAlignrEpi32(simde__m512i source, simde__mmask16 mask, simde__m512i high,
                                    simde__m512i low, int shift) {
  const Lanes aligned = LanesOf(AlignrEpi32(high, low, shift)), kept = LanesOf(source);
  Lanes out;
  for (int i = 0; i < 16; ++i)
    out.of[i] = mask >> i & 1 ? aligned.of[i] : kept.of[i];
  return VectorOf(out);
}

// Each 16-byte lane shifted up by `bytes` bytes, zeros shifted in.
inline simde__m512i BslliEpi128(simde__m512i v, int bytes) {
  unsigned char in[64], out[64];
  std::memcpy(in, &v, 64);
  for (int i = 0; i < 64; ++i)
    out[i] = i % 16 >= bytes ? in[i - bytes] : 0;
  simde__m512i result;
  std::memcpy(&result, out, 64);
  return result;
}

// Exact for the channel values converted here, and rounded to nearest with ties to even in the
// default mode, as the instructions are: the AVX2 conversions of each half.
inline simde__m512 CvtEpi32Ps(simde__m512i v) {
  __m256i halves[2];
  std::memcpy(halves, &v, 64);
  const __m256 converted[2] = {_mm256_cvtepi32_ps(halves[0]), _mm256_cvtepi32_ps(halves[1])};
  simde__m512 result;
  std::memcpy(&result, converted, 64);
  return result;
}
inline simde__m512i CvtPsEpi32(simde__m512 v) {
  __m256 halves[2];
  std::memcpy(halves, &v, 64);
  const __m256i converted[2] = {_mm256_cvtps_epi32(halves[0]), _mm256_cvtps_epi32(halves[1])};
  simde__m512i result;
  std::memcpy(&result, converted, 64);
  return result;
}

}  // namespace avx512_emulation

#define _mm512_stream_si512(to, v) avx512_emulation::StreamSi512(to, v)
#define _mm512_mask_storeu_epi32(to, mask, v) avx512_emulation::MaskStoreuEpi32(to, mask, v)
#define _mm512_maskz_loadu_epi32(mask, from) avx512_emulation::MaskzLoaduEpi32(mask, from)
#define _mm512_alignr_epi32(high, low, shift) avx512_emulation::AlignrEpi32(high, low, shift)
#define _mm512_mask_alignr_epi32(source, mask, high, low, shift) \
  avx512_emulation::MaskAlignrEpi32(source, mask, high, low, shift)
#define _mm512_bslli_epi128(v, bytes) avx512_emulation::BslliEpi128(v, bytes)
#define _mm512_cvtepi32_ps(v) avx512_emulation::CvtEpi32Ps(v)
#define _mm512_cvtps_epi32(v) avx512_emulation::CvtPsEpi32(v)
