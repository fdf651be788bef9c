/*
 * Runs one writer thread against buffers the caller fills. Buffer indices move from free_
 * (Acquire) to filled_ (Hand) and back to free_ once written. All shared state is guarded by
 * mutex_, and each change is announced on changed_. The first error a write throws is kept and
 * rethrown by Acquire and Finish, after which the writer takes no new band.
 */
#include "cli/band_pipeline.h"

#include <algorithm>
#include <utility>

BandPipeline::BandPipeline(std::vector<ExpansionBandBuffer> buffers, Writing writing,
                           WriteRows write)
    : buffers_(std::move(buffers)),
      part_rows_(std::max<std::size_t>(writing.part_rows, 1)),
      bottom_part_first_(writing.bottom_part_first),
      write_(std::move(write)) {
  // Every buffer starts free; the writer starts last, once every member it reads is set.
  for (std::size_t i = 0; i < buffers_.size(); ++i)
    free_.push_back(i);
  writer_ = std::thread([this] { Write(); });
}

BandPipeline::~BandPipeline() {
  StopWriter();
}

void BandPipeline::StopWriter() noexcept {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so that the writer cannot miss the wakeup between its check and its wait;
    // bands still in filled_ are dropped.
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable())
    writer_.join();
}

void BandPipeline::RethrowError() {
  if (error_)
    std::rethrow_exception(error_);
}

ExpansionBandBuffer& BandPipeline::Acquire() {
  std::unique_lock lock(mutex_);
  // An error wins over a free buffer: it is rethrown even when one is available.
  changed_.wait(lock, [this] { return error_ || !free_.empty(); });
  RethrowError();
  // Remembered for Hand, so only one buffer may be out at a time.
  acquired_ = free_.front();
  free_.pop_front();
  return buffers_[acquired_];
}

void BandPipeline::Hand(const DestinationPlane& rows, std::size_t first) {
  {
    const std::lock_guard lock(mutex_);
    // A plane of height 0 makes WriteBand's loop run no times, so the buffer goes straight back to
    // free_.
    filled_.push_back({acquired_, rows, first});
  }
  changed_.notify_all();
}

void BandPipeline::Finish() {
  std::unique_lock lock(mutex_);
  // Waiting on filled_ alone would return while the last band is still being written.
  changed_.wait(lock, [this] { return error_ || (filled_.empty() && bands_writing_ == 0); });
  RethrowError();
}

BandPipeline::Quiet::Quiet(BandPipeline& pipeline) : pipeline_(pipeline) {
  std::unique_lock lock(pipeline_.mutex_);
  // Set before the wait, so that the writer starts no new part while the current one drains.
  pipeline_.quiet_ = true;
  pipeline_.changed_.wait(lock, [this] { return pipeline_.parts_writing_ == 0; });
}

BandPipeline::Quiet::~Quiet() {
  {
    const std::lock_guard lock(pipeline_.mutex_);
    pipeline_.quiet_ = false;
  }
  pipeline_.changed_.notify_all();
}

// Called and returns with `lock` held; writes the band part by part, each between two waits
// for the pipeline to be anything but quiet.
void BandPipeline::WriteBand(std::unique_lock<std::mutex>& lock, const Filled& band) {
  const std::size_t height = band.rows.height;
  for (std::size_t done = 0; done < height; done += part_rows_) {
    changed_.wait(lock, [this] { return stopping_ || error_ || !quiet_; });
    if (stopping_ || error_)
      return;
    const std::size_t part_height = std::min(part_rows_, height - done);
    // Example: height 10, 4 rows a part, bottom first: parts start at rows 6, 2 and 0 with heights
    // 4, 4 and 2; top first they start at 0, 4 and 8.
    const std::size_t part = bottom_part_first_ ? height - done - part_height : done;
    DestinationPlane rows = band.rows;
    rows.row0 = reinterpret_cast<std::byte*>(band.rows.Row(part));
    rows.height = part_height;
    ++parts_writing_;
    // Unlocked around the write so that Hand, Acquire and Quiet are not held up by file output.
    lock.unlock();
    std::exception_ptr error;
    try {
      write_(rows, band.first + part);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    --parts_writing_;
    // Only the first error is kept; the next pass of the loop sees it and stops the band.
    if (error && !error_)
      error_ = error;
    changed_.notify_all();
  }
}

void BandPipeline::Write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // After an error the writer stays idle until it is stopped, leaving filled bands unwritten.
    changed_.wait(lock, [this] { return stopping_ || (!error_ && !filled_.empty()); });
    if (stopping_)
      return;
    const Filled band = filled_.front();
    filled_.pop_front();
    ++bands_writing_;
    WriteBand(lock, band);
    --bands_writing_;
    // The buffer is freed even when its band stopped early on an error.
    free_.push_back(band.buffer);
    changed_.notify_all();
  }
}
