#pragma once
// ImageMagick's decoding of a picture file: a reader that shares no code with the layer's
// writers and readers. scripts/install-deps.sh test installs it; a missing or failing
// `convert` fails the test that asked.

#include <string>

#include "tests/support/picture.h"

// The file's red, green and blue as 0x00RRGGBB words, alpha dropped, samples of more than
// 8 bits scaled to the nearest 8-bit value. Throws std::runtime_error when ImageMagick
// cannot decode it.
Picture ImageMagickDecode(const std::string& path);
