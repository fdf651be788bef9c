#include "tests/engine/tested_kernel_sets.h"

#include "engine/fast_row_kernels.h"
#include "engine/kernel_sets.h"

namespace {

template <KernelSet kSet>
bool Runs() {
  return ProcessorHas(kSet);
}
template <KernelSet kSet>
const FastRowKernels& Kernels() {
  return RowKernelsOf(kSet);
}

}  // namespace

std::string TestedKernelSet::Lacking() const {
  return "this processor lacks the instructions of " + name + ": its kernels are not tested here";
}

// The emulation is built on AVX2, and the AVX-512 kernels hand short tails to the AVX2 ones.
const std::vector<TestedKernelSet>& TestedKernelSets() {
  static const std::vector<TestedKernelSet> sets = {
      {"sse2", Runs<KernelSet::kSse2>, Kernels<KernelSet::kSse2>},
      {"avx2", Runs<KernelSet::kAvx2>, Kernels<KernelSet::kAvx2>},
      {"avx512", Runs<KernelSet::kAvx512>, Kernels<KernelSet::kAvx512>},
      {"avx512vbmi", Runs<KernelSet::kAvx512Vbmi>, Kernels<KernelSet::kAvx512Vbmi>},
      {"avx512_emulated", Runs<KernelSet::kAvx2>, EmulatedAvx512RowKernels},
      {"avx512vbmi_emulated", Runs<KernelSet::kAvx2>, EmulatedAvx512VbmiRowKernels},
  };
  return sets;
}
