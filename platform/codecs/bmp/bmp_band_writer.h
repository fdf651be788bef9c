#pragma once
// The stored BMP form written band by band, as the rows are made: the same bytes as
// StoreBmpFile gives the whole picture, through the same replacement of the target, without
// holding the picture. The file's size follows from its header, so each band goes straight to
// its rows' place in the file, in any order and from several threads at once; a pipe or a
// device, which takes its bytes in order, gets the bands bottom first (the file keeps its rows
// bottom-up).

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/codecs/files/replacing_file.h"

class BmpBandWriter {
 public:
  // Checks the size (CheckStorableAsBmp's error, before anything is created), creates the
  // temporary file and writes the header. Errors: those of StoreBmpFile.
  BmpBandWriter(const std::string& path, int width, int height);

  // Whether bands may come in any order; false for a pipe or a device written in place, which
  // takes them in the file's order: the bottom band first, each one above the last.
  bool WritesAnyOrder() const { return file_.WritesAt(); }

  // Rows [top, top + rows) of the picture, counted from its top row, as the file holds them:
  // the lowest row first, each 4 × width bytes. Safe from several threads at once, each with
  // bands of its own. EWriteError; EInvalidArgument for rows outside the picture or written
  // before, and where !WritesAnyOrder() for a band that is not the next one in the file.
  void WriteRowsAt(std::size_t top, const std::uint8_t* bytes, std::size_t rows);
  // The next `rows` rows up the picture, right above as many rows as are written so far (the
  // lowest rows first), as bands given bottom first follow each other. Errors as WriteRowsAt's.
  void WriteRows(const std::uint8_t* bytes, std::size_t rows);
  // Puts the complete file in the target's place; EInvalidArgument when rows are missing,
  // EWriteError after a write that failed.
  void Commit();

 private:
  // Marks the rows as written; EInvalidArgument where they are not the picture's or are
  // written already. Under mutex_.
  void Claim(std::size_t top, std::size_t rows);
  // Writes rows claimed under `lock`, which a write at an offset releases first.
  void WriteClaimed(std::unique_lock<std::mutex>& lock, std::size_t top, const std::uint8_t* bytes,
                    std::size_t rows);

  std::size_t row_bytes_;
  std::size_t height_;
  ReplacingFile file_;
  std::mutex mutex_;
  std::map<std::size_t, std::size_t> written_;  // runs of rows written: first row to end
  std::size_t rows_written_ = 0;                // in all of them
  bool failed_ = false;                         // a write failed: the file stays incomplete
};
