#pragma once
// libwebp's decoder run on a WebP file in memory: a still picture, lossy or lossless, comes
// out as pixel words of red, green and blue with a top byte of 0, transparency composited
// over white (over_white.h). Animated files are refused.

#include <cstddef>
#include <cstdint>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/file_bytes.h"

class ByteStream;

// A new pf32bit picture of the file's size in the given storage order. The size is checked
// from the header, before anything is allocated, against `limits` and the pixel budget
// together with the decoder's own buffers (a lossless picture needs a second copy). Errors: EWebP
// ("WebP error: " and the reason) for a file that is damaged, truncated, animated or no WebP, and
// EOutOfMemory.
TBitmap DecodeWebP(const std::uint8_t* data, std::size_t size, TRowOrder order,
                   const LoadLimits& limits = {});

// The bytes of a WebP file from `rest`, whose first `held` bytes (at least its 12-byte RIFF
// header where the file has them) were already read into `start`: the signature is checked
// on those first bytes (EWebP as for damaged data), then no more is read than the RIFF
// header says and `most` allows (a regular file's size, so that its claim is bounded before
// anything is allocated), memory taken as the bytes arrive, never for the claim itself.
FileBytes ReadWebPBytes(const std::uint8_t* start, std::size_t held, ByteStream& rest,
                        std::size_t most = SIZE_MAX);
