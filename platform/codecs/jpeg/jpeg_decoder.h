#pragma once
// libjpeg's decompressor run on a JPEG file in memory, with the load command's settings:
// colour pictures to 8-bit red, green and blue; grey ones through libjpeg's colour
// quantisation to at most 236 grey levels (its own palette and dithering); four-component
// (CMYK, YCCK) pictures through libjpeg's CMYK output, inverted as Adobe writes it, to red,
// green and blue. Warnings do not stop the decoding: the limits' `warn` hears of the first
// one once the picture is complete. A file of more scans than 2^32 / pixels (at least
// 24, at most 1000) fails with JERR_BAD_PROGRESSION, which bounds the time any file takes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/byte_stream.h"

class PictureRowReader;

// Decodes the JPEG data into `bitmap`: the header is read first and the bitmap takes the
// picture's size in one step (keeping its pixel format and row order), then the rows are
// decoded into it. A header that cannot be read, or a size that cannot be allocated, leaves
// the bitmap as it was; data that cannot be decoded leave it at the new size. Errors: EJPEG
// ("JPEG error #%d" with libjpeg's message code) and the bitmap's own (EOutOfMemory).
// libjpeg's decompressor is always destroyed before this returns or throws. The file is read
// as far as the picture needs, a buffer at a time: its first two bytes alone first (no more
// when they are no start-of-image marker), and nothing once the last row is decoded.
// The header's size is checked against `limits` before the bitmap is sized.
void DecodeJpeg(ByteStream& file, TBitmap& bitmap, const LoadLimits& limits = {});
void DecodeJpeg(const std::uint8_t* data, std::size_t size, TBitmap& bitmap,
                const LoadLimits& limits = {});

// The same decoding a row at a time from `file`, which outlives the reader: the header is read
// and checked against `limits` here, the rows as they are asked for.
std::unique_ptr<PictureRowReader> OpenJpegRows(ByteStream& file, const LoadLimits& limits);
