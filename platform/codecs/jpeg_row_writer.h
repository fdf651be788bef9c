#pragma once
// A baseline JPEG file written from its rows, top to bottom, as they are made: the same bytes
// as StoreJpegFile gives the whole picture (it is built on this), through the same
// replacement of the target, holding only libjpeg's own few rows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/codecs/replacing_file.h"

class JpegRowWriter {
 public:
  // Checks the size (CheckStorableAs's error, before anything is created), creates the
  // temporary file and starts the compression at `quality` (1 to 100). Errors: those of
  // StoreJpegFile.
  JpegRowWriter(const std::string& path, int width, int height, int quality);
  JpegRowWriter(const JpegRowWriter&) = delete;
  JpegRowWriter& operator=(const JpegRowWriter&) = delete;
  // Without Commit the target stays as it was.
  ~JpegRowWriter();

  // The next row down the picture: `width` pixel words. Errors: EJPEG ("JPEG error #%d"),
  // EWriteError; EInvalidArgument past the picture's bottom or after an error.
  void WriteRow(const std::uint32_t* row);
  // Ends the compression and puts the file in the target's place. EInvalidArgument when rows
  // are missing.
  void Commit();

 private:
  struct Compression;
  // Runs a libjpeg step, turning its error into the exception the store throws.
  template <class Step>
  void Run(Step step);

  ReplacingFile file_;
  std::unique_ptr<Compression> compression_;
  bool failed_ = false;
};
