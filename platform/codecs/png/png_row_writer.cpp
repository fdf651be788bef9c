/*
 * Streams a picture's rows into a PNG file band by band. WriteRow copies each row into its band's
 * slot after the row above the band. When a group of bands is full or the last row arrives,
 * WriteGroup compresses the bands in parallel, writes their chunks in band order and folds their
 * Adler-32 sums together. Commit ends the stream that the constructor opened.
 */
#include "platform/codecs/png/png_row_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/png/png_chunk.h"
#include "platform/core/exception.h"
#include "platform/runtime/parallel_pieces.h"

namespace {

// Bands of a group per thread of the pool: enough that one slow band holds up no thread for
// long, few enough that the rows held stay a few megabytes per thread.
constexpr unsigned kBandsPerThread = 2;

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
  // At most twice the pool's threads, and never more slots than the picture has bands.
  group_.resize(std::min<std::size_t>(kBandsPerThread * PieceThreadCount(),
                                      static_cast<std::size_t>(layout_.bands)));
  // Starts zeroed; each band's last row is copied here for the next band.
  last_row_.resize(static_cast<std::size_t>(width));
}

PngRowWriter::~PngRowWriter() = default;

void PngRowWriter::WriteRow(const std::uint32_t* row) {
  if (rows_given_ >= layout_.height)
    throw EInvalidArgument("More rows than the PNG file's picture holds");
  const std::size_t width = static_cast<std::size_t>(layout_.width);
  const int band = rows_given_ / layout_.band_rows;
  const int in_band = rows_given_ - band * layout_.band_rows;
  Band& slot = group_[static_cast<std::size_t>(band - group_first_)];
  if (in_band == 0) {
    // The last band may be short. With 16-row bands and height 40, band 2 holds 8 rows and its
    // slot holds 9 × width words.
    const int rows = std::min(layout_.band_rows, layout_.height - band * layout_.band_rows);
    slot.rows.resize((static_cast<std::size_t>(rows) + 1) * width);
    std::memcpy(slot.rows.data(), last_row_.data(), width * sizeof(std::uint32_t));
  }
  std::memcpy(slot.rows.data() + static_cast<std::size_t>(in_band + 1) * width, row,
              width * sizeof(std::uint32_t));
  ++rows_given_;
  // A band is complete at its own last row or at the picture's last row. The group is written when
  // all its slots are filled or the picture ends.
  if (rows_given_ == layout_.height || in_band + 1 == layout_.band_rows) {
    std::memcpy(last_row_.data(), row, width * sizeof(std::uint32_t));
    ++group_filled_;
    if (group_filled_ == static_cast<int>(group_.size()) || rows_given_ == layout_.height)
      WriteGroup();
  }
}

std::unique_ptr<PngBandCompressor> PngRowWriter::TakeCompressor() {
  {
    const std::lock_guard lock(compressors_mutex_);
    if (!compressors_.empty()) {
      std::unique_ptr<PngBandCompressor> compressor = std::move(compressors_.back());
      compressors_.pop_back();
      return compressor;
    }
  }
  // Made outside the lock, so other pieces can take and give back compressors meanwhile.
  return std::make_unique<PngBandCompressor>();
}

void PngRowWriter::GiveBackCompressor(std::unique_ptr<PngBandCompressor> compressor) {
  const std::lock_guard lock(compressors_mutex_);
  compressors_.push_back(std::move(compressor));
}

void PngRowWriter::WriteGroup() {
  const std::size_t width = static_cast<std::size_t>(layout_.width);
  RunPieces(static_cast<std::size_t>(group_filled_), [this, width](std::size_t piece) {
    Band& slot = group_[piece];
    const int band = group_first_ + static_cast<int>(piece);
    const int first_row = band * layout_.band_rows;
    // The slot's row 0 is the row above the band: picture row first_row − 1.
    const PngBandRow row_at = [&slot, first_row, width](int row) {
      return slot.rows.data() + static_cast<std::size_t>(row - first_row + 1) * width;
    };
    std::unique_ptr<PngBandCompressor> compressor = TakeCompressor();
    compressor->Compress(row_at, layout_, band, slot.compressed);
    GiveBackCompressor(std::move(compressor));
  });
  // Written on the calling thread in band order after RunPieces, so the file's bytes do not depend
  // on which piece finished first.
  for (int piece = 0; piece < group_filled_; ++piece) {
    const CompressedPngBand& compressed = group_[static_cast<std::size_t>(piece)].compressed;
    file_.Write(compressed.chunks.data(), compressed.chunks.size());
    adler_ = CombinePngAdler(adler_, compressed);
  }
  // The next band starts the group again at slot 0.
  group_first_ += group_filled_;
  group_filled_ = 0;
}

void PngRowWriter::Commit() {
  if (rows_given_ != layout_.height)
    throw EInvalidArgument("The PNG file's rows are not all written");
  std::uint8_t trailer[4];
  // The zlib stream ends with the big-endian Adler-32 of the uncompressed data, combined band by
  // band in WriteGroup.
  PutBigEndian32(trailer, static_cast<std::uint32_t>(adler_));
  std::vector<std::uint8_t> end;
  AppendPngChunk(end, "IDAT", trailer, sizeof trailer);
  AppendPngChunk(end, "IEND", nullptr, 0);
  file_.Write(end.data(), end.size());
  file_.Commit();
}

void StorePngFile(const TBitmap& bitmap, const std::string& path, const WorkProgress& progress) {
  // Progress is reported only at the start and at the end.
  ReportProgress(progress, 0.0);
  PngRowWriter writer(path, bitmap.Width(), bitmap.Height());
  for (int row = 0; row < bitmap.Height(); ++row)
    writer.WriteRow(bitmap.ScanLine(row));
  writer.Commit();
  ReportProgress(progress, 1.0);
}
