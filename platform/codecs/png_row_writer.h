#pragma once
// A PNG file written from its rows, top to bottom, as they are made: the same bytes as
// StorePngFile gives the whole picture, through the same replacement of the target, holding
// only a few bands of rows. Bands are filtered and compressed on worker threads (as many as
// OpenMP offers; OMP_NUM_THREADS limits them) while the caller makes the next rows.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/png_band_compressor.h"
#include "platform/codecs/replacing_file.h"

class PngRowWriter {
 public:
  // Creates the temporary file and writes the header. Errors: EPNG for a picture without
  // pixels (nothing is created), EFCreateError, EWriteError.
  PngRowWriter(const std::string& path, int width, int height);
  PngRowWriter(const PngRowWriter&) = delete;
  PngRowWriter& operator=(const PngRowWriter&) = delete;
  // Stops the workers; without Commit the target stays as it was.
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
    bool compressed_ready = false;
  };

  Band& BandSlot(int band) { return slots_[static_cast<std::size_t>(band) % slots_.size()]; }
  void StartBand();
  void QueueBand();
  // Writes the compressed bands in order, waiting for those up to band `wait_for`.
  void WriteReadyBands(int wait_for);
  void Work();
  void StopWorkers() noexcept;

  PngBandLayout layout_;
  ReplacingFile file_;
  std::vector<Band> slots_;
  std::vector<std::uint32_t> last_row_;  // the row above the next band
  int rows_given_ = 0;
  int filling_ = -1;    // the band rows go into, or -1 between bands
  int started_ = 0;     // bands begun so far
  int next_write_ = 0;  // the next band to go to the file
  uLong adler_ = 1;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<int> queue_;  // bands waiting for a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
