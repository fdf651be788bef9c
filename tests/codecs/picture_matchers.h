#pragma once
// Pictures as rows of pixel words, top row first, for comparing whole bitmaps in tests.

#include <cstdint>
#include <vector>

#include "platform/bitmap/bitmap.h"

using Picture = std::vector<std::vector<std::uint32_t>>;

Picture PictureOf(const TBitmap& bitmap);
