#pragma once
// The kernel sets the fast-pass tests run: every set the engine has, natively where this
// processor runs it, and the AVX-512 sets once more built over an emulation of AVX-512 (see
// avx512_emulation.h), so that they are checked on processors without it.

#include <ostream>
#include <string>
#include <vector>

struct FastRowKernels;

struct TestedKernelSet {
  std::string name;  // the engine's name for the set, with "_emulated" for the emulated ones
  bool (*runs_here)();
  const FastRowKernels& (*kernels)();  // call only where runs_here()
  // Why the set is skipped where it does not run.
  std::string Lacking() const;
};

const std::vector<TestedKernelSet>& TestedKernelSets();

inline void PrintTo(const TestedKernelSet& set, std::ostream* out) {
  *out << set.name;
}

// The emulated builds of the AVX-512 kernels (tests/engine/CMakeLists.txt).
const FastRowKernels& EmulatedAvx512RowKernels();
const FastRowKernels& EmulatedAvx512VbmiRowKernels();
