#pragma once
// Band buffers shared between the thread that enlarges and one that writes: the enlarging
// thread fills a free buffer and hands it over, the writing thread writes it and frees it, so
// that a band is written while the next one is made.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/band_buffer.h"

class BandPipeline {
 public:
  // Writes buffer `buffer`'s first `rows` rows; called on the writing thread, band by band in
  // the order they were handed over.
  using WriteBand = std::function<void(const ExpansionBandBuffer& buffer, std::size_t rows)>;

  BandPipeline(std::vector<ExpansionBandBuffer> buffers, WriteBand write);
  BandPipeline(const BandPipeline&) = delete;
  BandPipeline& operator=(const BandPipeline&) = delete;
  // Drops what is not yet written and stops the writing thread.
  ~BandPipeline();

  // A free buffer to fill, waiting for one. Rethrows the writing thread's error.
  ExpansionBandBuffer& Acquire();
  // Hands over the buffer last acquired, with `rows` rows filled; 0 frees it unwritten.
  void Hand(std::size_t rows);
  // Waits until every band handed over is written. Rethrows the writing thread's error.
  void Finish();

 private:
  struct Filled {
    std::size_t buffer;
    std::size_t rows;
  };

  void Write();
  void RethrowError();

  std::vector<ExpansionBandBuffer> buffers_;
  WriteBand write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::deque<Filled> filled_;
  std::size_t acquired_ = 0;
  bool writing_ = false;  // a band is being written
  bool stopping_ = false;
  std::exception_ptr error_;
  std::thread writer_;
};
