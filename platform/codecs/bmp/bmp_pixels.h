#pragma once
// Decoding a BMP file's pixel data into a bitmap already sized to the picture and zeroed:
// every pixel the data do not reach stays 0.

#include <cstddef>
#include <cstdint>

#include "platform/bitmap/bitmap.h"
#include "platform/codecs/bmp/bmp_layout.h"

class ByteSource;

// Uncompressed and bit-field data, row by row in the file's storage order, read from the
// file a batch of rows at a time. A short last row gives as many whole pixels as it holds.
void DecodeBmpRows(TBitmap& picture, const BmpLayout& layout, ByteSource& file);

// Run-length data of 8 or 4 bits per pixel: runs, literal runs, end of line, end of picture
// and delta moves. Pixels that fall outside the picture are dropped; the data ending
// without an end-of-picture mark ends the picture there.
void DecodeBmpRunLength(TBitmap& picture, const BmpLayout& layout, const std::uint8_t* data,
                        std::size_t size);
