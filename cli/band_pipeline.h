#pragma once
// Band buffers shared between the thread that enlarges and the thread that writes: the
// enlarging thread fills a free buffer and hands it over, the writing thread writes it and frees
// it, so that bands are written while the next ones are made. A band is written in parts of a
// few rows; while the enlarging thread holds the pipeline quiet, the writer waits at the end
// of its part, so that a timed enlargement has the memory and the cores to itself.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/band_buffer.h"
#include "engine/pixel_plane.h"

class BandPipeline {
 public:
  // Writes `rows`, the picture's rows from row `first` down; called on the writing thread, the
  // bands in the order they are handed over, each band's parts in order (the top one first, or
  // with `bottom_part_first` the bottom one).
  using WriteRows = std::function<void(const DestinationPlane& rows, std::size_t first)>;

  struct Writing {
    std::size_t part_rows = 1;  // rows of a part, at least 1
    bool bottom_part_first = false;
  };

  BandPipeline(std::vector<ExpansionBandBuffer> buffers, Writing writing, WriteRows write);
  BandPipeline(const BandPipeline&) = delete;
  BandPipeline& operator=(const BandPipeline&) = delete;
  // Drops what is not yet written and stops the writing thread.
  ~BandPipeline();

  // A free buffer to fill, waiting for one. Rethrows the writing thread's error.
  ExpansionBandBuffer& Acquire();
  // Hands over the buffer last acquired, filled with `rows`, the picture's rows from `first`
  // down (a plane of that buffer); rows without height free the buffer unwritten.
  void Hand(const DestinationPlane& rows, std::size_t first);
  // Waits until every band handed over is written. Rethrows the writing thread's error.
  void Finish();

  // While one lives, no part is being written: its constructor waits for the part in
  // progress to end, and the writer starts no new one until it is gone.
  class Quiet {
   public:
    explicit Quiet(BandPipeline& pipeline);
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    BandPipeline& pipeline_;
  };

 private:
  struct Filled {
    std::size_t buffer;
    DestinationPlane rows;
    std::size_t first;
  };

  void Write();
  void WriteBand(std::unique_lock<std::mutex>& lock, const Filled& band);
  void RethrowError();
  void StopWriter() noexcept;

  std::vector<ExpansionBandBuffer> buffers_;
  std::size_t part_rows_;
  bool bottom_part_first_;
  WriteRows write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::deque<Filled> filled_;
  std::size_t acquired_ = 0;
  unsigned bands_writing_ = 0;
  unsigned parts_writing_ = 0;
  bool quiet_ = false;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::thread writer_;
};
