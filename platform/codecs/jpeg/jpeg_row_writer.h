#pragma once
// A baseline JPEG file written from its rows, top to bottom, as they are made: the same bytes
// as StoreJpegFile gives the whole picture (it is built on this), through the same
// replacement of the target.
//
// Every row of blocks (16 rows of pixels) is its own restart interval, so that pieces of whole
// block rows are compressed apart, on all cores, and joined by restart markers. A decoder gives
// the very pixels of a file compressed in one pass: each block's coefficients depend on its own
// pixels alone, and a restart only resets the entropy coder. The file's bytes depend on the
// picture and the quality alone, not on how its rows were handed over or on the threads.
// Memory: a batch of rows (16 MiB at least a block row) and their compressed pieces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/files/replacing_file.h"

class JpegRowWriter {
 public:
  // Checks the size (CheckStorableAs's error, before anything is created), creates the
  // temporary file and sets up the compression at `quality` (1 to 100). Errors: those of
  // StoreJpegFile.
  JpegRowWriter(const std::string& path, int width, int height, int quality);
  JpegRowWriter(const JpegRowWriter&) = delete;
  JpegRowWriter& operator=(const JpegRowWriter&) = delete;
  // Without Commit the target stays as it was.
  ~JpegRowWriter();

  // The next row down the picture: `width` pixel words, copied. Errors: EJPEG ("JPEG error
  // #%d"), EWriteError; EInvalidArgument past the picture's bottom or after an error.
  void WriteRow(const std::uint32_t* row);
  // The next `count` rows down, each `width` pixel words; compressed straight from there
  // where they make whole block rows. Errors: those of WriteRow.
  void WriteRows(const std::uint32_t* const* rows, std::size_t count);
  // Ends the file and puts it in the target's place. EInvalidArgument when rows are missing.
  void Commit();

 private:
  void CheckWritable(std::size_t count) const;
  // Compresses the block rows that `rows` make (all of them once the bottom is reached) and
  // writes them; returns how many of `rows` it took.
  std::size_t CompressBlockRows(const std::vector<const std::uint32_t*>& rows);

  ReplacingFile file_;
  int width_;
  int height_;
  int quality_;
  std::size_t rows_done_ = 0;        // compressed and written
  std::size_t batch_rows_;           // rows compressed together, a whole number of block rows
  std::vector<std::uint32_t> held_;  // rows given but not yet compressed
  std::size_t held_rows_ = 0;
  bool failed_ = false;
};
