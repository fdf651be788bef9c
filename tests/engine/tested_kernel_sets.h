#pragma once
// The kernel sets the fast-pass tests run: every set of the engine's that this processor runs
// natively, and the AVX-512 sets once more built over an emulation of AVX-512 (see
// avx512_emulation.h), so that they are checked on processors without it. A set this
// processor lacks is left out of the list rather than reported as a skipped test: its code is
// checked through the emulation.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct FastRowKernels;

struct TestedKernelSet {
  std::string name;  // the engine's name for the set, with "_emulated" for the emulated ones
  std::function<const FastRowKernels&()> kernels;
};

const std::vector<TestedKernelSet>& TestedKernelSets();

inline void PrintTo(const TestedKernelSet& set, std::ostream* out) {
  *out << set.name;
}

// The emulated builds of the AVX-512 kernels (tests/engine/CMakeLists.txt).
const FastRowKernels& EmulatedAvx512RowKernels();
const FastRowKernels& EmulatedAvx512VbmiRowKernels();
