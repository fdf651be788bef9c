#pragma once
// Small picture files made by the tests themselves, in a folder of their own.

#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "platform/bitmap/bitmap.h"

// A pixel word that differs from its neighbours: the source's pixel at (x, y).
std::uint32_t PatternWord(int x, int y);

class PictureFolder {
 public:
  PictureFolder();
  std::string Path(const std::string& name) const;
  // A 32-bit BMP of `width` × `height` pattern pixels; returns its path.
  std::string Bmp(const std::string& name, int width, int height) const;
  // A file holding exactly `bytes`; returns its path.
  std::string File(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  QTemporaryDir folder_;
};

// A 32-bit bitmap of pattern pixels.
void FillWithPattern(TBitmap& bitmap, int width, int height);
