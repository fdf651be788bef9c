#pragma once
// The image data of a PNG file of 8-bit RGB: each row filtered with the "average" filter and
// the whole deflated into one zlib stream, split over IDAT chunks. The picture is cut into bands
// of rows that are filtered and compressed on all cores at once (OpenMP; OMP_NUM_THREADS
// limits them); each band is a deflate stream of its own ended by a sync flush, so that the
// bands joined in order are one stream. The bands do not depend on the number of threads,
// and neither do the bytes.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/bitmap/bitmap.h"

using PngChunkWriter = std::function<void(std::span<const std::uint8_t>)>;

// Hands the IDAT chunks of `bitmap` (at least 1 × 1) to `write` in file order, on the calling
// thread or on one of the compressing threads. Errors, on the calling thread: EOutOfMemory
// when the compressor's memory cannot be had; whatever `write` throws (nothing is written
// after it).
void MakePngImageData(const TBitmap& bitmap, const PngChunkWriter& write);
