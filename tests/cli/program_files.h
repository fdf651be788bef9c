#pragma once
// What the batch tool's tests share: a scratch folder per test, a picture to feed the tool,
// and the form of its time text.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "tests/support/scratch_folder.h"

// A picture whose every pixel differs from its neighbours, top byte included where the
// mask lets it through.
TBitmap PatternPicture(int width, int height, std::uint32_t top_byte_mask);

// The stopwatch's time text: an optional minus, digits, a full stop or a comma, one to four
// decimals.
bool IsTimeText(const std::string& text);

class BitmapExpandProgram : public testing::Test {
 protected:
  std::filesystem::path Path(const std::string& name) const { return folder_.File(name); }

  ScratchFolder folder_;
};
