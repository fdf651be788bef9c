#include "engine/kernel_sets.h"

#include <cstdlib>
#include <cstring>

#include "engine/fast_row_kernels.h"

namespace {

constexpr const char* kVariable = "BITMAP_EXPANSION_KERNELS";

KernelSet BestOfThisProcessor() {
  const std::vector<KernelSet>& sets = AllKernelSets();
  for (auto set = sets.rbegin(); set != sets.rend(); ++set)
    if (ProcessorHas(*set))
      return *set;
  return KernelSet::kSse2;
}

}  // namespace

const char* KernelSetName(KernelSet set) {
  switch (set) {
    case KernelSet::kSse2:
      return "sse2";
    case KernelSet::kAvx2:
      return "avx2";
    case KernelSet::kAvx512:
      return "avx512";
    case KernelSet::kAvx512Vbmi:
      return "avx512vbmi";
  }
  return "";
}

bool ProcessorHas(KernelSet set) {
  __builtin_cpu_init();
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  switch (set) {
    case KernelSet::kSse2:
      return true;
    case KernelSet::kAvx2:
      return __builtin_cpu_supports("avx2");
    case KernelSet::kAvx512:
      return avx512;
    case KernelSet::kAvx512Vbmi:
      return avx512 && __builtin_cpu_supports("avx512vbmi");
  }
  return false;
}

const FastRowKernels& RowKernelsOf(KernelSet set) {
  switch (set) {
    case KernelSet::kAvx2:
      return Avx2RowKernels();
    case KernelSet::kAvx512:
      return Avx512RowKernels();
    case KernelSet::kAvx512Vbmi:
      return Avx512VbmiRowKernels();
    case KernelSet::kSse2:
      break;
  }
  return Sse2RowKernels();
}

const std::vector<KernelSet>& AllKernelSets() {
  static const std::vector<KernelSet> sets = {KernelSet::kSse2, KernelSet::kAvx2,
                                              KernelSet::kAvx512, KernelSet::kAvx512Vbmi};
  return sets;
}

KernelSetChoice KernelSetFromVariable(const char* value) {
  if (value == nullptr || *value == '\0')
    return {BestOfThisProcessor(), {}};
  for (KernelSet set : AllKernelSets())
    if (std::strcmp(value, KernelSetName(set)) == 0) {
      if (!ProcessorHas(set))
        return {set, std::string(kVariable) + "=" + value + ": this processor does not have " +
                         "the " + value + " instructions"};
      return {set, {}};
    }
  return {KernelSet::kSse2, std::string(kVariable) + "=" + value +
                                ": unknown kernel set (known: sse2, avx2, avx512, avx512vbmi)"};
}

std::optional<std::string> KernelSetVariableError() {
  KernelSetChoice choice = KernelSetFromVariable(std::getenv(kVariable));
  if (choice.error.empty())
    return std::nullopt;
  return std::move(choice.error);
}

// A value the programs did not check (in the tests, say) leaves the best set in use.
const FastRowKernels& ChosenRowKernels() {
  static const FastRowKernels* const kernels = [] {
    const KernelSetChoice choice = KernelSetFromVariable(std::getenv(kVariable));
    return &RowKernelsOf(choice.error.empty() ? choice.set : BestOfThisProcessor());
  }();
  return *kernels;
}
