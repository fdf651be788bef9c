#pragma once
// libjpeg's own decoder with its own colour conversion and packing, to compare the loader
// with, and a JPEG file broken in a known way.

#include <cstdint>
#include <vector>

#include "tests/support/picture.h"

// libjpeg's decode with its defaults, straight to blue, green, red and filler bytes
// (JCS_EXT_BGRX): the filler byte is 0xFF. Colour and grey files only.
Picture LibjpegBgrxDecode(const std::vector<std::uint8_t>& jpeg);

// The file without its quantisation tables, which libjpeg misses only once the data start.
std::vector<std::uint8_t> WithoutQuantTables(const std::vector<std::uint8_t>& jpeg);
