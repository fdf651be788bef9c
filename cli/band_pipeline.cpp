#include "cli/band_pipeline.h"

#include <utility>

BandPipeline::BandPipeline(std::vector<ExpansionBandBuffer> buffers, WriteBand write)
    : buffers_(std::move(buffers)), write_(std::move(write)) {
  for (std::size_t i = 0; i < buffers_.size(); ++i)
    free_.push_back(i);
  writer_ = std::thread([this] { Write(); });
}

BandPipeline::~BandPipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void BandPipeline::RethrowError() {
  if (error_)
    std::rethrow_exception(error_);
}

ExpansionBandBuffer& BandPipeline::Acquire() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return error_ || !free_.empty(); });
  RethrowError();
  acquired_ = free_.front();
  free_.pop_front();
  return buffers_[acquired_];
}

void BandPipeline::Hand(std::size_t rows) {
  {
    const std::lock_guard lock(mutex_);
    filled_.push_back({acquired_, rows});
  }
  changed_.notify_all();
}

void BandPipeline::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return error_ || (filled_.empty() && !writing_); });
  RethrowError();
}

void BandPipeline::Write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (!error_ && !filled_.empty()); });
    if (stopping_)
      return;
    const Filled band = filled_.front();
    filled_.pop_front();
    writing_ = true;
    lock.unlock();
    std::exception_ptr error;
    try {
      if (band.rows > 0)
        write_(buffers_[band.buffer], band.rows);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    writing_ = false;
    if (error)
      error_ = error;
    free_.push_back(band.buffer);
    changed_.notify_all();
  }
}
