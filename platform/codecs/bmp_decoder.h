#pragma once
// The BMP reader on a file's bytes, wherever they are read from.

#include "platform/bitmap/bitmap.h"

class ByteSource;

// Decodes a whole BMP file into a new bitmap of the given storage order, which gets the
// picture's size, its pixels and the file's pixel format. An empty file is a picture of
// 0 × 0. Errors as ParseBmpLayout's, and EOutOfMemory for a picture larger than memory.
TBitmap DecodeBmp(ByteSource& file, TRowOrder order);
