/*
 * Rows given to WriteRow are copied into a slot's buffer behind the previous band's last row,
 * which is the row above the band's first row. A full band, or the picture's last row, queues the
 * band's number for a worker thread, which compresses it without holding the lock and then marks
 * the slot ready under mutex_, waking done_. Only the caller's thread writes to the file, and it
 * writes the bands strictly in order while combining their Adler-32 sums. A slot is reused only
 * after its earlier band is in the file. Commit writes the remaining bands, the Adler trailer and
 * IEND.
 */
#include "platform/codecs/png_row_writer.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/codecs/png_chunk.h"
#include "platform/codecs/png_file_start.h"
#include "platform/core/exception.h"

namespace {

// Bands that may be on their way at once, per worker: enough that no worker waits for the
// file, few enough that the rows held stay a few megabytes per worker.
constexpr int kSlotsPerWorker = 2;

// This runs in the initializer of layout_, before file_ is built, so a picture without pixels
// throws before any file exists.
int CheckedWidth(int width, int height) {
  if (width <= 0 || height <= 0)
    throw EPNG("PNG error: a picture without pixels cannot be stored as PNG");
  return width;
}

}  // namespace

PngRowWriter::PngRowWriter(const std::string& path, int width, int height)
    : layout_(CheckedWidth(width, height), height), file_(path) {
  const std::vector<std::uint8_t> start = PngFileStart(width, height);
  file_.Write(start.data(), start.size());
  std::vector<std::uint8_t> chunk;
  AppendPngChunk(chunk, "IDAT", kPngZlibHeader, sizeof kPngZlibHeader);
  file_.Write(chunk.data(), chunk.size());

  const int workers = std::max(1, std::min(omp_get_max_threads(), layout_.bands));
  // This allows two slots per worker plus one for the band being filled, capped at the number of
  // bands: 3 workers give 7 slots, cut to 3 for a 3-band picture.
  slots_.resize(static_cast<std::size_t>(std::min(kSlotsPerWorker * workers + 1, layout_.bands)));
  last_row_.resize(static_cast<std::size_t>(width));
  try {
    for (int i = 0; i < workers; ++i)
      workers_.emplace_back([this] { Work(); });
  } catch (...) {
    StopWorkers();
    throw;
  }
}

PngRowWriter::~PngRowWriter() {
  StopWorkers();
}

// Workers check stopping_ before the queue, so queued bands not yet taken are dropped, while a
// band already being compressed is finished first.
void PngRowWriter::StopWorkers() noexcept {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
  workers_.clear();
}

void PngRowWriter::Work() {
  PngBandCompressor compressor;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_)
      return;
    const int band = queue_.front();
    queue_.pop_front();
    Band& slot = BandSlot(band);
    // Without the lock, the caller meanwhile fills other slots, and it does not touch this one
    // until compressed_ready is set.
    lock.unlock();
    const int first_row = band * layout_.band_rows;
    const std::size_t width = static_cast<std::size_t>(layout_.width);
    // The slot's row 0 is the row above the band: picture row first_row − 1.
    const PngBandRow row_at = [&slot, first_row, width](int row) {
      return slot.rows.data() + static_cast<std::size_t>(row - first_row + 1) * width;
    };
    try {
      compressor.Compress(row_at, layout_, band, slot.compressed);
    } catch (...) {
      // The error is kept in the slot, not thrown, so the worker goes on serving, and
      // WriteReadyBands rethrows it on the caller's thread.
      slot.compressed.error = std::current_exception();
    }
    lock.lock();
    slot.compressed_ready = true;
    done_.notify_all();
  }
}

void PngRowWriter::StartBand() {
  const int band = rows_given_ / layout_.band_rows;
  // The slot is free once the band that used it last is in the file.
  WriteReadyBands(band - static_cast<int>(slots_.size()));
  Band& slot = BandSlot(band);
  const std::size_t width = static_cast<std::size_t>(layout_.width);
  const int rows = std::min(layout_.band_rows, layout_.height - band * layout_.band_rows);
  slot.rows.resize((static_cast<std::size_t>(rows) + 1) * width);
  std::memcpy(slot.rows.data(), last_row_.data(), width * sizeof(std::uint32_t));
  slot.compressed_ready = false;
  slot.compressed.error = nullptr;
  filling_ = band;
  started_ = band + 1;
}

void PngRowWriter::QueueBand() {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(filling_);
  }
  work_.notify_one();
  filling_ = -1;
  WriteReadyBands(-1);
}

void PngRowWriter::WriteRow(const std::uint32_t* row) {
  if (rows_given_ >= layout_.height)
    throw EInvalidArgument("More rows than the PNG file's picture holds");
  if (filling_ < 0)
    StartBand();
  const std::size_t width = static_cast<std::size_t>(layout_.width);
  const int in_band = rows_given_ - filling_ * layout_.band_rows;
  Band& slot = BandSlot(filling_);
  std::memcpy(slot.rows.data() + static_cast<std::size_t>(in_band + 1) * width, row,
              width * sizeof(std::uint32_t));
  ++rows_given_;
  if (rows_given_ == layout_.height || in_band + 1 == layout_.band_rows) {
    std::memcpy(last_row_.data(), row, width * sizeof(std::uint32_t));
    QueueBand();
  }
}

void PngRowWriter::WriteReadyBands(int wait_for) {
  // The band being filled is never written. Unready bands up to wait_for are waited for, and the
  // first unready band after it ends the loop.
  while (next_write_ < started_ && next_write_ != filling_) {
    Band& slot = BandSlot(next_write_);
    {
      std::unique_lock lock(mutex_);
      if (!slot.compressed_ready) {
        if (next_write_ > wait_for)
          return;
        done_.wait(lock, [&slot] { return slot.compressed_ready; });
      }
    }
    if (slot.compressed.error)
      std::rethrow_exception(slot.compressed.error);
    file_.Write(slot.compressed.chunks.data(), slot.compressed.chunks.size());
    adler_ = CombinePngAdler(adler_, slot.compressed);
    ++next_write_;
  }
}

void PngRowWriter::Commit() {
  if (rows_given_ != layout_.height)
    throw EInvalidArgument("The PNG file's rows are not all written");
  // After the last row, filling_ is -1 and every band is queued, so waiting up to the last band
  // writes them all.
  WriteReadyBands(layout_.bands - 1);
  std::uint8_t trailer[4];
  PutBigEndian32(trailer, static_cast<std::uint32_t>(adler_));
  std::vector<std::uint8_t> end;
  AppendPngChunk(end, "IDAT", trailer, sizeof trailer);
  AppendPngChunk(end, "IEND", nullptr, 0);
  file_.Write(end.data(), end.size());
  file_.Commit();
}
