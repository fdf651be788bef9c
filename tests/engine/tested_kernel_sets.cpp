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

// The emulation is built on AVX2, and the AVX-512 sets copy their buffers out with AVX2.
const std::vector<TestedKernelSet>& TestedKernelSets() {
  struct Candidate {
    bool (*runs_here)();
    TestedKernelSet set;
  };
  static const std::vector<TestedKernelSet> sets = [] {
    const Candidate candidates[] = {
        {Runs<KernelSet::kSse2>, {"sse2", Kernels<KernelSet::kSse2>}},
        {Runs<KernelSet::kAvx2>, {"avx2", Kernels<KernelSet::kAvx2>}},
        {Runs<KernelSet::kAvx512>, {"avx512", Kernels<KernelSet::kAvx512>}},
        {Runs<KernelSet::kAvx512Vbmi>, {"avx512vbmi", Kernels<KernelSet::kAvx512Vbmi>}},
        {Runs<KernelSet::kAvx2>, {"avx512_emulated", EmulatedAvx512RowKernels}},
        {Runs<KernelSet::kAvx2>, {"avx512vbmi_emulated", EmulatedAvx512VbmiRowKernels}},
    };
    std::vector<TestedKernelSet> running;
    for (const Candidate& candidate : candidates)
      if (candidate.runs_here())
        running.push_back(candidate.set);
    return running;
  }();
  return sets;
}
