/*
 * Copies each bitmap row's pixel words into a vector, so whole pictures compare with ==.
 */
#include "picture_matchers.h"

Picture PictureOf(const TBitmap& bitmap) {
  Picture picture;
  for (int row = 0; row < bitmap.Height(); ++row) {
    const std::uint32_t* words = bitmap.ScanLine(row);
    picture.emplace_back(words, words + bitmap.Width());
  }
  return picture;
}
