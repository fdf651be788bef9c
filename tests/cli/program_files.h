#pragma once
// What the batch tool's tests share: a scratch folder per test and the form of its time
// text.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

// The stopwatch's time text: an optional minus, digits, a full stop or a comma, one to four
// decimals.
bool IsTimeText(const std::string& text);

class BitmapExpandProgram : public testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder_.File(name); }

  ScratchFolder folder_;
};
