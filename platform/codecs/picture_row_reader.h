#pragma once
// A picture file decoded a row at a time, top row first, for a caller that holds a few rows
// of the picture rather than all of it. Every row's words are the ones the whole-picture
// reader gives that row (after pf32bit), and every error is that reader's error with its
// text, raised where the reader meets it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/picture_files.h"

class PictureRowReader {
 public:
  virtual ~PictureRowReader() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes of pixels the reader holds itself (an interlaced PNG is decoded whole at Start).
  virtual std::size_t HeldBytes() const { return 0; }
  // Begins the decoding, once, before the first row: the decoder's own buffers get what the
  // pixel budget leaves beside `held_bytes` of pixels the caller holds (EOutOfMemory when
  // nothing is left).
  virtual void Start(std::size_t held_bytes) = 0;
  // Decodes the next row, the top row first, into `row`: Width() words, every one written.
  virtual void ReadRow(std::uint32_t* row) = 0;

 protected:
  int width_ = 0;
  int height_ = 0;
};

// Opens `path` to be read row by row and reads its header, whose size is checked against
// `limits` as the whole-picture reader of `kind` checks it (CheckHeaderSize), with that
// reader's errors. Null, where the file is read whole: a WebP file, a run-length or empty BMP
// file, and a BMP file that is no regular file (a pipe, which is then not even opened, so that
// nothing is read from it).
std::unique_ptr<PictureRowReader> OpenPictureRows(const std::string& path, PictureFileKind kind,
                                                  const LoadLimits& limits);

// The same for a stream read front to back (standard input), by the signature of its first
// bytes as LoadPictureStream reads it: a JPEG or PNG picture is read row by row; any other is
// read whole into `picture` (LoadPictureStream, with its errors) and null returned.
std::unique_ptr<PictureRowReader> OpenPictureRowStream(const std::string& path,
                                                       const LoadLimits& limits, TBitmap& picture);

// Decodes every row into `picture`, which takes the reader's size and pf32bit: the picture
// the whole-picture reader gives.
void ReadAllRows(PictureRowReader& reader, TBitmap& picture);
