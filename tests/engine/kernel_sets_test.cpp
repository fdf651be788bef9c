// The choice of kernel set: the best the processor has, or the one BITMAP_EXPANSION_KERNELS
// names, with one clear error for a name that is unknown or a set the processor lacks.

#include "engine/kernel_sets.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelSetChoice, WithoutTheVariableIsTheBestSetOfThisProcessor) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const KernelSetChoice choice = KernelSetFromVariable(value);
    EXPECT_TRUE(choice.error.empty()) << choice.error;
    EXPECT_TRUE(ProcessorHas(choice.set));
    for (KernelSet set : AllKernelSets())
      EXPECT_TRUE(!ProcessorHas(set) || static_cast<int>(choice.set) >= static_cast<int>(set))
          << KernelSetName(set);
  }
}

TEST(KernelSetChoice, EverySetThisProcessorHasCanBeForcedByName) {
  for (KernelSet set : AllKernelSets()) {
    const KernelSetChoice choice = KernelSetFromVariable(KernelSetName(set));
    if (ProcessorHas(set)) {
      EXPECT_TRUE(choice.error.empty()) << choice.error;
      EXPECT_EQ(choice.set, set);
    } else {
      EXPECT_EQ(choice.error, std::string("BITMAP_EXPANSION_KERNELS=") + KernelSetName(set) +
                                  ": this processor does not have the " + KernelSetName(set) +
                                  " instructions");
    }
  }
}

TEST(KernelSetChoice, AnUnknownNameIsAnErrorNamingTheKnownOnes) {
  for (const char* value : {"avx", "AVX2", "sse2 ", "neon"})
    EXPECT_EQ(KernelSetFromVariable(value).error,
              std::string("BITMAP_EXPANSION_KERNELS=") + value +
                  ": unknown kernel set (known: sse2, avx2, avx512, avx512vbmi)");
}

TEST(KernelSetChoice, TheBaselineIsAlwaysThere) {
  EXPECT_TRUE(ProcessorHas(KernelSet::kSse2));
  EXPECT_TRUE(KernelSetFromVariable("sse2").error.empty());
}

}  // namespace
