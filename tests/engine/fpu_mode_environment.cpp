// Every engine test runs in the floating-point mode that the programs set at start-up.

#include <gtest/gtest.h>

#include "engine/fpu_mode.h"

namespace {

class FloatingPointModeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SetFloatingPointMode(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new FloatingPointModeEnvironment);

}  // namespace
