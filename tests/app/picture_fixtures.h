#pragma once
// Small picture files made by the tests themselves, in a folder of their own.

#include <cstdint>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

// The pattern's colours at (x, y), top byte 0: the pictures' pixels as the window reads them
// from the BMP and PNG files made here.
std::uint32_t PatternColour(int x, int y);

// A scratch folder that also makes pattern pictures as the window's own store writes them.
class PictureFolder : public ScratchFolder {
 public:
  // A 32-bit BMP of `width` × `height` pattern pixels; returns its path.
  std::string Bmp(const std::string& name, int width, int height) const;
};

// A 32-bit bitmap of pattern pixels.
void FillWithPattern(TBitmap& bitmap, int width, int height);
