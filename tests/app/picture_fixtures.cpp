/*
 * Makes the pattern pictures the window tests compare against: PatternColour keeps only the colour
 * bits of PatternWord, FillWithPattern writes those values row by row into a 32-bit bitmap, and
 * PictureFolder::Bmp stores such a bitmap as a BMP file in the folder and returns its path.
 */
#include "tests/app/picture_fixtures.h"

#include "platform/codecs/picture_files.h"

std::uint32_t PatternColour(int x, int y) {
  return PatternWord(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) & kColourBits;
}

void FillWithPattern(TBitmap& bitmap, int width, int height) {
  bitmap.SetSize(width, height);
  bitmap.SetPixelFormat(pf32bit);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x)
      row[x] = PatternColour(x, y);
  }
}

std::string PictureFolder::Bmp(const std::string& name, int width, int height) const {
  TBitmap bitmap;
  FillWithPattern(bitmap, width, height);
  StoreBmpFile(bitmap, File(name));
  return File(name);
}
