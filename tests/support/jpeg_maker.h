#pragma once
// JPEG files made with libjpeg's own compressor: colour, grey, CMYK or YCCK, baseline or
// progressive, a busy pattern or one solid colour.

#include <cstdint>
#include <vector>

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
