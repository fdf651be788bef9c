#pragma once
// The expansion engine: two-fold and three-fold enlargement of 32-bit bitmaps.
//
// A pixel word holds red in bits 16-23, green in bits 8-15 and blue in bits 0-7; the top
// byte is carried whole by copied words and is 0 in computed ones.

#include <cstdint>

#include "platform/bitmap/bitmap.h"

using PixelWord = std::uint32_t;

void UnpackRGB(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue, PixelWord pixel);
void PackRGB(PixelWord& pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Two-fold: the channel means of two words (rounded down), and the cell block of one source
// pixel: horizontal blend, vertical blend, four-pixel blend (mean rounded up).
void HalfMix(PixelWord& result, PixelWord p, PixelWord q);
void Cell2x(PixelWord block[3], PixelWord current, PixelWord right, PixelWord below,
            PixelWord below_right);

// Three-fold: the two blends 0.66·a + 0.33·b and 0.66·b + 0.33·a, and the eight-word cell
// block of one source pixel, in extended precision.
void ThirdMix(PixelWord pair[2], PixelWord a, PixelWord b);
void Cell3x(PixelWord block[8], PixelWord current, PixelWord right, PixelWord below,
            PixelWord below_right);

// Enlarge `source` into `destination`, which the caller has sized to 2× (3×) the source.
void Expand2x(TBitmap& destination, const TBitmap& source);
void Expand3x(TBitmap& destination, const TBitmap& source);
