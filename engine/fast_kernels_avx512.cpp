// Row kernels for processors with AVX-512 F and BW; this file alone is built for them and is
// entered only after the processor has been asked.

#include "engine/fast_kernels_avx512.h"

const FastRowKernels& Avx512RowKernels() {
  static const FastRowKernels kernels = Avx512KernelsOf<Avx512Ops>();
  return kernels;
}
