#pragma once
// JPEG files made in the tests with libjpeg's own compressor, and libjpeg's own decoder run
// with the load command's settings, to compare the loader with.

#include <cstdint>
#include <vector>

#include "picture_matchers.h"

enum class JpegKind { Colour, Grey, Cmyk, Ycck };

struct JpegSpec {
  JpegKind kind = JpegKind::Colour;
  int width = 37;
  int height = 23;
  bool progressive = false;
  int quality = 85;
  // Every pixel gets these samples when set (one per component); otherwise a busy pattern.
  std::vector<std::uint8_t> solid;
};

std::vector<std::uint8_t> MakeJpeg(const JpegSpec& spec);

// libjpeg's decode: colour to RGB, grey through its quantiser with 236 colours, CMYK and
// YCCK to CMYK turned into RGB as Adobe's inverted samples.
Picture ReferenceJpegDecode(const std::vector<std::uint8_t>& jpeg);

// The file without its quantisation tables, which libjpeg misses only once the data start.
std::vector<std::uint8_t> WithoutQuantTables(const std::vector<std::uint8_t>& jpeg);
