#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/codecs/bmp/bmp_decoder.h"
#include "platform/codecs/bmp/bmp_layout.h"
#include "platform/codecs/bmp/bmp_row_decoder.h"
#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/picture_row_reader.h"
#include "platform/core/exception.h"

namespace {

constexpr std::size_t kBatchBytes = 1 << 20;

// Uncompressed and bit-field rows found by their offset, a batch of stored rows read at a time:
// forward through a top-down file, backward from the end of a bottom-up one.
class BmpRows final : public PictureRowReader {
 public:
  BmpRows(ByteSource& file, const BmpLayout& layout)
      : file_(file),
        layout_(layout),
        decoder_(layout_),
        row_bytes_(BmpRowBytes(layout.width, layout.bits_per_pixel)) {
    width_ = layout.width;
    height_ = layout.height;
  }

  void Start(std::size_t) override {
    if (row_bytes_ == 0)
      return;
    rows_per_batch_ = std::max<std::size_t>(1, kBatchBytes / row_bytes_);
    try {
      // At most what the file holds, and at most one batch.
      batch_.resize(std::min(layout_.data_size, rows_per_batch_ * row_bytes_));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
  }

  void ReadRow(std::uint32_t* row) override {
    const auto picture_row = static_cast<std::size_t>(next_row_++);
    const std::size_t stored_row =
        layout_.top_down ? picture_row : static_cast<std::size_t>(height_) - 1 - picture_row;
    // Pixels for which the file holds no data are 0.
    std::fill(row, row + width_, 0u);
    const std::size_t start = stored_row * row_bytes_;
    if (row_bytes_ == 0 || start >= layout_.data_size)
      return;
    if (start < batch_start_ || start >= batch_start_ + batch_bytes_)
      ReadBatchWith(stored_row);
    const std::size_t bytes = std::min(row_bytes_, batch_start_ + batch_bytes_ - start);
    decoder_.Decode(row, batch_.data() + (start - batch_start_), bytes);
    // As the conversion to 32 bits per pixel leaves them: only 32-bit words without masks keep
    // their top bytes.
    if (layout_.pixel_format != pf32bit) {
      for (int x = 0; x < width_; ++x)
        row[x] &= 0x00FFFFFFu;
    }
  }

 private:
  // The batch of stored rows from `stored_row` on in the order they are asked for.
  void ReadBatchWith(std::size_t stored_row) {
    const std::size_t first_row =
        layout_.top_down ? stored_row : stored_row + 1 - std::min(stored_row + 1, rows_per_batch_);
    batch_start_ = first_row * row_bytes_;
    const std::size_t end =
        std::min({layout_.data_size, batch_start_ + batch_.size(), (stored_row + 1) * row_bytes_});
    batch_bytes_ = layout_.top_down ? std::min(batch_.size(), layout_.data_size - batch_start_)
                                    : end - batch_start_;
    file_.Read(layout_.data_offset + batch_start_, batch_bytes_, batch_.data());
  }

  ByteSource& file_;
  const BmpLayout layout_;
  const BmpRowDecoder decoder_;
  const std::size_t row_bytes_;
  std::size_t rows_per_batch_ = 1;
  std::vector<std::uint8_t> batch_;
  std::size_t batch_start_ = 0;  // offset in the data of the batch's first byte
  std::size_t batch_bytes_ = 0;
  int next_row_ = 0;
};

}  // namespace

std::unique_ptr<PictureRowReader> OpenBmpRows(ByteSource& file, const LoadLimits& limits) {
  const BmpLayout layout = ParseBmpLayout(file);
  // Run-length data say nothing about where rows begin: read whole.
  if (layout.compression == kBmpRunLength8 || layout.compression == kBmpRunLength4)
    return nullptr;
  CheckHeaderSize(limits, static_cast<std::size_t>(layout.width),
                  static_cast<std::size_t>(layout.height));
  CheckBmpRowsPresent(layout);
  return std::make_unique<BmpRows>(file, layout);
}
