#pragma once
// What a BMP file's headers say about its picture, checked against the file's length.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bitmap/bitmap.h"

enum BmpCompression : std::uint32_t {
  kBmpUncompressed = 0,
  kBmpRunLength8 = 1,
  kBmpRunLength4 = 2,
  kBmpBitFields = 3,
};

struct BmpLayout {
  int width = 0;
  int height = 0;         // rows, always positive
  bool top_down = false;  // a negative height in the file: the first stored row is the top
  int bits_per_pixel = 0;
  std::uint32_t compression = kBmpUncompressed;
  // Red, green and blue masks of 16- and 32-bit pixels; all zero for uncompressed 32 bits,
  // which keep every word whole (and for bit fields whose masks are all zero: black).
  std::array<std::uint32_t, 3> masks{};
  // Pixel words of the colour table, 0 (black) beyond its entries, so that any index of a
  // 1-, 4- or 8-bit pixel finds a colour.
  std::array<std::uint32_t, 256> palette{};
  TPixelFormat pixel_format = pfDevice;
  // The pixel data: where they start in the file and how many bytes of them are taken.
  std::size_t data_offset = 0;
  std::size_t data_size = 0;
  // How far into a stream (a pipe) the picture can need bytes, past the headers: the rows
  // (uncompressed), or the run-length data as the headers give them, no more than runs
  // drawing every pixel and row apart could take. Saturates.
  std::size_t stream_end = 0;
  // Uncompressed or bit-field data that the file ends before its rows do: refused by the
  // readers with "Stream read error" (CheckBmpRowsPresent), after the limits' check of the
  // size, and before anything is allocated; nothing is made up for missing rows.
  bool rows_missing = false;
};

class ByteSource;

// Reads the file header, the info header, the masks and the colour table of a BMP file (of
// at least one byte). Errors: EReadError ("Stream read error") where the file ends
// before its file header, info header, masks or colour table are complete; EInvalidGraphic
// ("Bitmap image is not valid") for a file that does not begin with "BM", whose planes are
// not 1, or whose header describes no picture this reader takes.
BmpLayout ParseBmpLayout(ByteSource& file);
// EReadError ("Stream read error") where layout.rows_missing.
void CheckBmpRowsPresent(const BmpLayout& layout);

// Bytes of one stored row of uncompressed data: width × bits per pixel, rounded up to a
// whole number of 32-bit words.
std::size_t BmpRowBytes(int width, int bits_per_pixel);
