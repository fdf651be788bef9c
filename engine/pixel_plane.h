#pragma once
// A bitmap's pixels as the passes see them: the address of row 0 and the signed distance
// from one row to the next, taken once from the bitmap's row access.

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class Word>
struct PixelPlane {
  using Byte = std::conditional_t<std::is_const_v<Word>, const std::byte, std::byte>;

  Byte* row0 = nullptr;     // address of row 0's first pixel word
  std::ptrdiff_t step = 0;  // address of row 0 − address of row 1, in bytes
  std::size_t width = 0;    // in pixels
  std::size_t height = 0;   // in rows

  Word* Row(std::size_t row) const {
    return reinterpret_cast<Word*>(row0 - static_cast<std::ptrdiff_t>(row) * step);
  }
};

using SourcePlane = PixelPlane<const std::uint32_t>;
using DestinationPlane = PixelPlane<std::uint32_t>;

// The two bitmaps of one enlargement, after the four row requests.
struct ExpansionPlanes {
  DestinationPlane destination;
  SourcePlane source;
};
