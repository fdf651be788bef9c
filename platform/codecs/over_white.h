#pragma once
// Transparency flattened as an editor flattens a picture onto a white page: each channel c
// of alpha a (0 transparent, 255 opaque) becomes round((a × c + (255 − a) × 255) / 255).

#include <cstddef>
#include <cstdint>

inline std::uint8_t OverWhite(std::uint32_t channel, std::uint32_t alpha) {
  // 255 is odd, so the quotient is never halfway and adding 127 rounds it to the nearest.
  return static_cast<std::uint8_t>((alpha * channel + (255 - alpha) * 255 + 127) / 255);
}

// Words of blue, green, red and alpha (from the low byte up) become pixel words: the colour
// over white and a top byte of 0.
inline void FlattenOverWhite(std::uint32_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t word = words[i];
    const std::uint32_t alpha = word >> 24;
    words[i] = std::uint32_t{OverWhite(word >> 16 & 0xFF, alpha)} << 16 |
               std::uint32_t{OverWhite(word >> 8 & 0xFF, alpha)} << 8 |
               OverWhite(word & 0xFF, alpha);
  }
}
