#pragma once
// libpng's reader run on a PNG file in memory: every colour type, bit depth and interlacing
// comes out as pixel words of red, green and blue with a top byte of 0. Palettes are looked
// up, grey is repeated into the three channels, 16-bit samples are scaled to the nearest
// 8-bit value, and transparency (an alpha channel or a tRNS chunk) is composited over white
// as over_white.h says, a 16-bit picture's at 16 bits.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/byte_stream.h"

class PictureRowReader;

// A new pf32bit picture of the file's size in the given storage order, or an error: EPNG ("PNG
// error: " and libpng's reason) for a file that is damaged, truncated or no PNG, and the
// bitmap's EOutOfMemory for a size beyond what the layer allocates. The file is read as far
// as the picture needs: its signature first (8 bytes, and no more when they are not PNG's),
// and nothing once the last row is complete, neither image data no row needs nor the
// chunks after them.
// The header's size is checked against `limits` before anything is allocated for the picture.
TBitmap DecodePng(ByteStream& file, TRowOrder order, const LoadLimits& limits = {});
TBitmap DecodePng(const std::uint8_t* data, std::size_t size, TRowOrder order,
                  const LoadLimits& limits = {});

// The same reading a row at a time from `file`, which outlives the reader: the header is read
// and checked against `limits` here, the rows as they are asked for. An interlaced picture,
// whose every pass adds to every row, is decoded whole when the reader starts.
std::unique_ptr<PictureRowReader> OpenPngRows(ByteStream& file, const LoadLimits& limits);
