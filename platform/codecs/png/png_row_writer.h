#pragma once
// A PNG file of 8-bit RGB written from its rows, top to bottom, as they are made, through the
// replacement of the target that every store uses; StorePngFile is a loop over it. It holds
// only a group of bands of rows: once a group is full, its bands are filtered and compressed on
// the programs' pool of threads (RunPieces) and written in order. Where the bands begin follows
// from the picture's size alone, so the bytes depend neither on the threads nor on the groups.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codecs/files/replacing_file.h"
#include "platform/codecs/png/png_band_compressor.h"

class PngRowWriter {
 public:
  // Creates the temporary file and writes the header. Errors: EPNG for a picture without
  // pixels (nothing is created), EFCreateError, EWriteError.
  PngRowWriter(const std::string& path, int width, int height);
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;
  // Without Commit the target stays as it was.
  ~PngRowWriter();

  // The next row down the picture: `width` words. Errors: EWriteError, EOutOfMemory, and
  // EInvalidArgument past the picture's bottom.
  void WriteRow(const std::uint32_t* row);
  // Writes what is left and puts the file in the target's place. EInvalidArgument when rows
  // are missing.
  void Commit();

 private:
  struct Band {
    std::vector<std::uint32_t> rows;  // the row above the band (if any), then the band's own
    CompressedPngBand compressed;
  };

  // Compresses the group's bands filled so far on the pool and writes them in order.
  void WriteGroup();
  // A compressor no other piece is using, made when there is none.
  std::unique_ptr<PngBandCompressor> TakeCompressor();
  void GiveBackCompressor(std::unique_ptr<PngBandCompressor> compressor);

  PngBandLayout layout_;
  ReplacingFile file_;
  std::vector<Band> group_;
  std::vector<std::uint32_t> last_row_;  // the row above the next band
  int rows_given_ = 0;
  int group_first_ = 0;   // the band in group_[0]
  int group_filled_ = 0;  // bands of the group whose rows are all given
  uLong adler_ = 1;
  // One compressor per piece running at once; their buffers serve band after band.
  std::mutex compressors_mutex_;
  std::vector<std::unique_ptr<PngBandCompressor>> compressors_;
};
