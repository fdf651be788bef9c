#pragma once
// A small PNG reader on zlib, enough for the BMP suite's reference renderings: every colour
// type and bit depth, no interlacing.

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;   // 0x00RRGGBB, top row first
  std::vector<std::uint8_t> alpha;  // 255 where opaque
};

// Throws std::runtime_error for anything it does not read.
PngPicture ReadPng(const std::string& path);
