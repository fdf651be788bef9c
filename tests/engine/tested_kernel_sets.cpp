/*
 * Builds, on first call, the list of kernel sets the tests run: those the processor runs natively,
 * in AllKernelSets order, then the two emulated AVX-512 sets wherever AVX2 is present.
 */
#include "tests/engine/tested_kernel_sets.h"

#include "engine/fast_row_kernels.h"
#include "engine/kernel_sets.h"

// The emulation is built on AVX2, and the AVX-512 sets copy their buffers out with AVX2.
const std::vector<TestedKernelSet>& TestedKernelSets() {
  static const std::vector<TestedKernelSet> sets = [] {
    std::vector<TestedKernelSet> running;
    // Each entry captures its set by value and looks its kernels up only when a test calls them.
    for (KernelSet set : AllKernelSets())
      if (ProcessorHas(set))
        running.push_back(
            {KernelSetName(set), [set]() -> const FastRowKernels& { return RowKernelsOf(set); }});
    if (ProcessorHas(KernelSet::kAvx2)) {
      running.push_back(
          {std::string(KernelSetName(KernelSet::kAvx512)) + "_emulated", EmulatedAvx512RowKernels});
      running.push_back({std::string(KernelSetName(KernelSet::kAvx512Vbmi)) + "_emulated",
                         EmulatedAvx512VbmiRowKernels});
    }
    return running;
  }();
  return sets;
}
