#pragma once
// The instruction-set levels that the fast passes have row kernels for, which of them this
// processor runs, and the one the passes use: the best the processor has, unless the
// environment variable BITMAP_EXPANSION_KERNELS names another.

#include <optional>
#include <string>
#include <vector>

struct FastRowKernels;

enum class KernelSet { kSse2, kAvx2, kAvx512, kAvx512Vbmi };

// Each set is described once, in kernel_sets.cpp's table: its name, its processor check and
// its row kernels; the functions below read it.

// The set's value of BITMAP_EXPANSION_KERNELS: "sse2", "avx2", "avx512", "avx512vbmi".
const char* KernelSetName(KernelSet set);
bool ProcessorHas(KernelSet set);
// Call only for a set the processor has.
const FastRowKernels& RowKernelsOf(KernelSet set);
// Every set, the baseline first.
const std::vector<KernelSet>& AllKernelSets();
// Their names in that order: "sse2, avx2, avx512, avx512vbmi".
std::string KernelSetNames();

// The set that the variable asks for, or the best this processor has when it is unset or
// empty; the error text when it names no set, or one this processor lacks.
struct KernelSetChoice {
  KernelSet set = KernelSet::kSse2;
  std::string error;  // empty when `set` holds
};
KernelSetChoice KernelSetFromVariable(const char* value);

// The programs' start-up check of BITMAP_EXPANSION_KERNELS: the error line to report, if any.
// Call before the first enlargement.
std::optional<std::string> KernelSetVariableError();

// The set that the fast passes use: as the variable chooses, and the best otherwise.
const FastRowKernels& ChosenRowKernels();
