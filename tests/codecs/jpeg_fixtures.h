#pragma once
// libjpeg's own decoder run with the load command's settings, to compare the loader with.

#include <cstdint>
#include <vector>

#include "tests/support/picture.h"

// libjpeg's decode: colour to RGB, grey through its quantiser with 236 colours, CMYK and
// YCCK to CMYK turned into RGB as Adobe's inverted samples.
Picture ReferenceJpegDecode(const std::vector<std::uint8_t>& jpeg);

// The file without its quantisation tables, which libjpeg misses only once the data start.
std::vector<std::uint8_t> WithoutQuantTables(const std::vector<std::uint8_t>& jpeg);
