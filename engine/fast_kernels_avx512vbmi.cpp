// Row kernels for processors with AVX-512 F, BW and VBMI, whose three-fold kernels place each
// rounded channel with one byte permute; this file alone is built for VBMI and is entered only
// after the processor has been asked.

#include "engine/fast_kernels_avx512.h"

namespace {

// Byte permutations that put byte 4k of a second vector into byte 4k + Channel of each word of
// the first, keeping the first's other bytes.
struct BytePlacement {
  alignas(64) unsigned char lanes[64];
};
constexpr BytePlacement PlacementOf(int channel) {
  BytePlacement placement{};
  for (int i = 0; i < 64; ++i)
    placement.lanes[i] =
        static_cast<unsigned char>(i % 4 == channel ? 64 + i - channel : i);  // 64+: 2nd vector
  return placement;
}
constexpr BytePlacement kChannelPlacement[3] = {PlacementOf(0), PlacementOf(1), PlacementOf(2)};

struct Avx512VbmiOps : Avx512Ops {
  template <int Shift>
  static Vector PlaceChannel(Vector words, Vector rounded) {
    return _mm512_permutex2var_epi8(words, _mm512_load_si512(kChannelPlacement[Shift / 8].lanes),
                                    rounded);
  }
};

}  // namespace

const FastRowKernels& Avx512VbmiRowKernels() {
  static const FastRowKernels kernels = Avx512KernelsOf<Avx512VbmiOps>();
  return kernels;
}
