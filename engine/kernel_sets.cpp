/*
 * Describes each kernel set once, in kKernelSets (its value of the variable, its processor check
 * and its row kernels), and answers every query from that table. EntryOf finds a set's entry and
 * falls back to the first. BestOfThisProcessor walks the sets from the last back and takes the
 * first the processor has. ChosenRowKernels parses the variable once, on its first call.
 */
#include "engine/kernel_sets.h"

#include <cstdlib>
#include <cstring>

#include "engine/fast_row_kernels.h"

namespace {

constexpr const char* kVariable = "BITMAP_EXPANSION_KERNELS";

bool HasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

// The one description of each set, the baseline first: everything else here is read from it.
struct KernelSetEntry {
  KernelSet set;
  const char* name;  // its value of BITMAP_EXPANSION_KERNELS
  bool (*processor_has)();
  const FastRowKernels& (*row_kernels)();
};

// The order counts: AllKernelSets and KernelSetNames follow it, and BestOfThisProcessor prefers
// later entries.
constexpr KernelSetEntry kKernelSets[] = {
    {KernelSet::kSse2, "sse2", [] { return true; }, Sse2RowKernels},
    {KernelSet::kAvx2, "avx2", [] { return bool(__builtin_cpu_supports("avx2")); }, Avx2RowKernels},
    {KernelSet::kAvx512, "avx512", HasAvx512, Avx512RowKernels},
    {KernelSet::kAvx512Vbmi, "avx512vbmi",
     [] { return HasAvx512() && __builtin_cpu_supports("avx512vbmi"); }, Avx512VbmiRowKernels},
};

const KernelSetEntry& EntryOf(KernelSet set) {
  for (const KernelSetEntry& entry : kKernelSets)
    if (entry.set == set)
      return entry;
  return kKernelSets[0];
}

KernelSet BestOfThisProcessor() {
  const std::vector<KernelSet>& sets = AllKernelSets();
  for (auto set = sets.rbegin(); set != sets.rend(); ++set)
    if (ProcessorHas(*set))
      return *set;
  return KernelSet::kSse2;
}

}  // namespace

const char* KernelSetName(KernelSet set) {
  return EntryOf(set).name;
}

bool ProcessorHas(KernelSet set) {
  // Fills in the processor data that __builtin_cpu_supports reads, in case this runs before static
  // initialisation has done so.
  __builtin_cpu_init();
  return EntryOf(set).processor_has();
}

const FastRowKernels& RowKernelsOf(KernelSet set) {
  return EntryOf(set).row_kernels();
}

const std::vector<KernelSet>& AllKernelSets() {
  static const std::vector<KernelSet> sets = [] {
    std::vector<KernelSet> all;
    for (const KernelSetEntry& entry : kKernelSets)
      all.push_back(entry.set);
    return all;
  }();
  return sets;
}

std::string KernelSetNames() {
  std::string names;
  for (const KernelSetEntry& entry : kKernelSets)
    names += (names.empty() ? "" : ", ") + std::string(entry.name);
  return names;
}

KernelSetChoice KernelSetFromVariable(const char* value) {
  if (value == nullptr || *value == '\0')
    return {BestOfThisProcessor(), {}};
  for (KernelSet set : AllKernelSets())
    if (std::strcmp(value, KernelSetName(set)) == 0) {
      // A known set the processor lacks still comes back as `set`, but with an error, so callers
      // must check the error before using it.
      if (!ProcessorHas(set))
        return {set, std::string(kVariable) + "=" + value + ": this processor does not have " +
                         "the " + value + " instructions"};
      return {set, {}};
    }
  // An unknown value such as "avx3" gives kSse2 and an error listing "sse2, avx2, avx512,
  // avx512vbmi"; ChosenRowKernels then takes the best set instead.
  return {KernelSet::kSse2, std::string(kVariable) + "=" + value +
                                ": unknown kernel set (known: " + KernelSetNames() + ")"};
}

std::optional<std::string> KernelSetVariableError() {
  KernelSetChoice choice = KernelSetFromVariable(std::getenv(kVariable));
  if (choice.error.empty())
    return std::nullopt;
  return std::move(choice.error);
}

// A value the programs did not check (in the tests, say) leaves the best set in use.
const FastRowKernels& ChosenRowKernels() {
  // Worked out once, under the language's thread-safe static initialisation, so later changes to
  // the variable have no effect.
  static const FastRowKernels* const kernels = [] {
    const KernelSetChoice choice = KernelSetFromVariable(std::getenv(kVariable));
    return &RowKernelsOf(choice.error.empty() ? choice.set : BestOfThisProcessor());
  }();
  return *kernels;
}
