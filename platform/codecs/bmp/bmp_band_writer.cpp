#include "platform/codecs/bmp/bmp_band_writer.h"

#include <array>
#include <iterator>

#include "platform/codecs/bmp/stored_bmp_header.h"
#include "platform/core/exception.h"

namespace {

// Before the file is created: a picture too large for the format leaves nothing behind.
std::array<std::uint8_t, kStoredBmpHeaderBytes> CheckedHeader(int width, int height) {
  if (width < 0 || height < 0)
    throw EInvalidArgument("A picture cannot have a negative size");
  return StoredBmpHeader(width, height);
}

}  // namespace

BmpBandWriter::BmpBandWriter(const std::string& path, int width, int height)
    : row_bytes_(4 * static_cast<std::size_t>(width < 0 ? 0 : width)),
      height_(static_cast<std::size_t>(height < 0 ? 0 : height)),
      file_((CheckedHeader(width, height), path)) {
  const auto header = StoredBmpHeader(width, height);
  file_.Write(header.data(), header.size());
}

void BmpBandWriter::Claim(std::size_t top, std::size_t rows) {
  if (top > height_ || rows > height_ - top)
    throw EInvalidArgument("Rows outside the BMP file's picture");
  if (!WritesAnyOrder() && top + rows != height_ - rows_written_)
    throw EInvalidArgument("A pipe takes the BMP file's rows from the bottom up only");
  if (rows == 0)
    return;
  const std::size_t end = top + rows;
  // The runs of written rows, joined where they meet: the one after the band and the one
  // before it must both stay clear of it.
  auto after = written_.lower_bound(top);
  const bool meets_before = after != written_.begin() && std::prev(after)->second >= top;
  if ((after != written_.end() && after->first < end) ||
      (meets_before && std::prev(after)->second > top))
    throw EInvalidArgument("Rows of the BMP file written twice");
  std::size_t run_end = end;
  if (after != written_.end() && after->first == end) {
    run_end = after->second;
    after = written_.erase(after);
  }
  if (meets_before)
    std::prev(after)->second = run_end;
  else
    written_.emplace_hint(after, top, run_end);
  rows_written_ += rows;
}

void BmpBandWriter::WriteRowsAt(std::size_t top, const std::uint8_t* bytes, std::size_t rows) {
  std::unique_lock lock(mutex_);
  Claim(top, rows);
  WriteClaimed(lock, top, bytes, rows);
}

void BmpBandWriter::WriteRows(const std::uint8_t* bytes, std::size_t rows) {
  std::unique_lock lock(mutex_);
  if (rows > height_ - rows_written_)
    throw EInvalidArgument("More rows than the BMP file's picture holds");
  const std::size_t top = height_ - rows_written_ - rows;
  Claim(top, rows);
  WriteClaimed(lock, top, bytes, rows);
}

void BmpBandWriter::WriteClaimed(std::unique_lock<std::mutex>& lock, std::size_t top,
                                 const std::uint8_t* bytes, std::size_t rows) {
  if (rows == 0 || row_bytes_ == 0)
    return;
  try {
    if (!WritesAnyOrder()) {
      // In the file's order, so the next band waits until this one is written.
      file_.Write(bytes, rows * row_bytes_);
      return;
    }
    lock.unlock();
    // Row `top + rows - 1`, the band's lowest, is the file's row height - top - rows.
    file_.WriteAt(bytes, rows * row_bytes_,
                  kStoredBmpHeaderBytes + (height_ - top - rows) * row_bytes_);
  } catch (...) {
    // The rows count as written, but are not: no Commit may put the file in place.
    if (!lock.owns_lock())
      lock.lock();
    failed_ = true;
    throw;
  }
}

void BmpBandWriter::Commit() {
  {
    const std::lock_guard lock(mutex_);
    if (failed_)
      throw EWriteError("Stream write error");
    if (rows_written_ != height_)
      throw EInvalidArgument("The BMP file's rows are not all written");
  }
  file_.Commit();
}
