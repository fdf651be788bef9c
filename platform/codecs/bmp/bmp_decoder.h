#pragma once
// The BMP reader on a file's bytes, wherever they are read from.

#include <memory>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"

class ByteSource;
class ByteStream;
class PictureRowReader;

// Decodes a whole BMP file into a new bitmap of the given storage order, which gets the
// picture's size, its pixels and the file's pixel format. An empty file is a picture of
// 0 × 0. The header's size is checked against `limits` before anything is allocated. Errors
// as ParseBmpLayout's, the limits' own, and EOutOfMemory for a picture larger than memory.
TBitmap DecodeBmp(ByteSource& file, TRowOrder order, const LoadLimits& limits = {});

// The same on a stream read front to back (a pipe, a device): the headers first, then no
// further than the picture can need (BmpLayout::stream_end), never the rest of the stream.
// What it reads is held in memory and counts against the pixel budget.
TBitmap DecodeBmpStream(ByteStream& stream, TRowOrder order, const LoadLimits& limits = {});

// The same a row at a time, rows found by their offset in `file` (which outlives the reader):
// the headers are read and checked against `limits` here. Null for run-length data, which are
// read whole (DecodeBmp).
std::unique_ptr<PictureRowReader> OpenBmpRows(ByteSource& file, const LoadLimits& limits);
