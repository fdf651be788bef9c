#pragma once
// The stored BMP form written band by band, as the rows are made: the same bytes as
// StoreBmpFile gives the whole picture, through the same replacement of the target, without
// holding the picture. The file keeps its rows bottom-up, so the bands come bottom first.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/codecs/replacing_file.h"

class BmpBandWriter {
 public:
  // Checks the size (CheckStorableAsBmp's error, before anything is created), creates the
  // temporary file and writes the header. Errors: those of StoreBmpFile.
  BmpBandWriter(const std::string& path, int width, int height);

  // The next `rows` rows up the picture, as the file holds them: the lowest row first, each
  // 4 × width bytes. EWriteError; EInvalidArgument past the picture's top.
  void WriteRows(const std::uint8_t* bytes, std::size_t rows);
  // Puts the complete file in the target's place; EInvalidArgument when rows are missing.
  void Commit();

 private:
  std::size_t row_bytes_;
  std::size_t rows_left_;
  ReplacingFile file_;
};
