#pragma once
// The committed PNG fixtures (made by fixtures/png/make_fixtures.py) and ImageMagick's
// decoding of each, and small PNG files built in the tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/picture.h"

std::string PngFixturePath(const std::string& name);
std::vector<std::uint8_t> PngFixture(const std::string& name);

// NAME.rgb, ImageMagick's decoding of NAME.png to 16 bits per sample, each sample scaled to
// the nearest 8-bit value: rows of 0x00RRGGBB words, top row first.
Picture ReferencePngDecode(const std::string& name, int width, int height);

// A PNG file of the given IHDR fields and zlib-compressed image data, with correct CRCs.
std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height, int depth,
                                  int colour_type, const std::vector<std::uint8_t>& raw,
                                  int interlace = 0);
// The offset of the first chunk of the type in a PNG file; the file's size when none.
std::size_t FindChunk(const std::vector<std::uint8_t>& png, const char* type);
