#include "tests/app/picture_fixtures.h"

#include "platform/codecs/picture_files.h"

std::uint32_t PatternWord(int x, int y) {
  return static_cast<std::uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 13) & 0xFF) << 8 |
                                    ((x + y) & 0xFF));
}

void FillWithPattern(TBitmap& bitmap, int width, int height) {
  bitmap.SetSize(width, height);
  bitmap.SetPixelFormat(pf32bit);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x)
      row[x] = PatternWord(x, y);
  }
}

std::string PictureFolder::Bmp(const std::string& name, int width, int height) const {
  TBitmap bitmap;
  FillWithPattern(bitmap, width, height);
  StoreBmpFile(bitmap, File(name));
  return File(name);
}
