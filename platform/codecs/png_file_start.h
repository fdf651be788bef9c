#pragma once
// The start of every PNG file that is written: the signature and the header of an 8-bit RGB
// picture without interlacing.

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> PngFileStart(int width, int height);
