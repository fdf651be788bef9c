#pragma once
// The image data of a PNG file of 8-bit RGB: each row filtered with the "up" filter and the
// whole deflated into one zlib stream, split over IDAT chunks. The picture is cut into bands
// of rows that are filtered and compressed on all cores at once; each band is a deflate
// stream of its own ended by a sync flush, so that the bands joined in order are one stream.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/bitmap/bitmap.h"

// Hands the IDAT chunks of `bitmap` (at least 1 × 1) to `write` in file order. Errors:
// EOutOfMemory when the compressor's memory cannot be had; whatever `write` throws.
void MakePngImageData(const TBitmap& bitmap,
                      const std::function<void(const std::vector<std::uint8_t>&)>& write);
