#pragma once
// libjpeg's decompressor run on a JPEG file in memory, with the load command's settings:
// colour pictures to 8-bit red, green and blue; grey ones through libjpeg's colour
// quantisation to at most 236 grey levels (its own palette and dithering); four-component
// (CMYK, YCCK) pictures through libjpeg's CMYK output, inverted as Adobe writes it, to red,
// green and blue. Warnings are ignored. A file of more scans than 2^32 / pixels (at least
// 64, at most 1000) fails with JERR_BAD_PROGRESSION, which bounds the time any file takes.

#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/bitmap/bitmap.h"

enum class JpegOutcome {
  Decoded,       // the whole picture is in the target
  HeaderFailed,  // libjpeg could not read the header; the target was not touched
  DataFailed,    // libjpeg failed after the target was sized
  TargetFailed,  // the target could not be sized (its error is kept)
};

// Receives the picture: first its size, then its rows in top-to-bottom order.
class JpegTarget {
 public:
  explicit JpegTarget(TBitmap& bitmap) : bitmap_(bitmap) {}

  // Sizes the bitmap; false, with the error kept, when that fails. Never throws, since it
  // runs between libjpeg's calls.
  bool Resize(int width, int height) noexcept;
  int Width() const noexcept { return bitmap_.Width(); }
  int Height() const noexcept { return bitmap_.Height(); }
  std::uint32_t* Row(int row) noexcept { return bitmap_.ScanLine(row); }
  // The error that made Resize fail, if it did.
  std::exception_ptr error() const { return error_; }

 private:
  TBitmap& bitmap_;
  std::exception_ptr error_;
};

// Decodes the JPEG data into the target; on HeaderFailed and DataFailed `message_code` is
// libjpeg's code for the reason. libjpeg's decompressor is always destroyed before this
// returns.
JpegOutcome DecodeJpeg(const std::uint8_t* data, std::size_t size, JpegTarget& target,
                       int& message_code);
