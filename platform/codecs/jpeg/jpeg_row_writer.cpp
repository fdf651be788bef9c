#include "platform/codecs/jpeg/jpeg_row_writer.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <cstdint>
#include "platform/codecs/picture_files.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"
#include "platform/runtime/parallel_pieces.h"

namespace {

// libjpeg's defaults sample colour at half the height, so its rows of blocks (MCU rows) are
// 16 pixel rows high; each is a restart interval, and pieces are whole block rows.
constexpr std::size_t kBlockRowHeight = 16;
// A piece is at least this much of the picture, so that a compression's set-up (tables,
// buffers) costs little beside its rows; a batch about this much, so that every core has
// pieces and the rows held stay few.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::size_t kBatchBytes = std::size_t{16} << 20;

constexpr JOCTET kMarker = 0xFF;
constexpr JOCTET kEndOfImage = 0xD9;
constexpr JOCTET kStartOfScan = 0xDA;
constexpr JOCTET kBaselineFrame = 0xC0;
constexpr JOCTET kFirstRestart = 0xD0;  // RST0; RSTn is kFirstRestart + n, n from 0 to 7

// One piece compressed as a JPEG file of its own into `bytes`. libjpeg reports a fatal error
// through error_exit, which may not throw through its C frames: it jumps back to Compress,
// which throws from there.
struct PieceCompression {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf jump;
  std::vector<JOCTET>* bytes = nullptr;
  int message_code = 0;
  bool out_of_memory = false;

  static PieceCompression& Of(j_common_ptr info) {
    return *static_cast<PieceCompression*>(info->client_data);
  }
  [[noreturn]] static void JumpOnError(j_common_ptr info) {
    PieceCompression& compression = Of(info);
    compression.message_code = info->err->msg_code;
    std::longjmp(compression.jump, 1);
  }
  static void StartBuffer(j_compress_ptr info) {
    std::vector<JOCTET>& bytes = *Of(reinterpret_cast<j_common_ptr>(info)).bytes;
    bytes.resize(std::max<std::size_t>(bytes.capacity(), 1 << 16));
    info->dest->next_output_byte = bytes.data();
    info->dest->free_in_buffer = bytes.size();
  }
  // Grows the buffer, or jumps back where memory runs out.
  static boolean GrowBuffer(j_compress_ptr info) {
    PieceCompression& compression = Of(reinterpret_cast<j_common_ptr>(info));
    std::vector<JOCTET>& bytes = *compression.bytes;
    const std::size_t used = bytes.size();
    bool grown = false;
    try {
      bytes.resize(2 * used);
      grown = true;
    } catch (const std::bad_alloc&) {
    }
    if (!grown) {
      compression.out_of_memory = true;
      std::longjmp(compression.jump, 1);
    }
    info->dest->next_output_byte = bytes.data() + used;
    info->dest->free_in_buffer = bytes.size() - used;
    return TRUE;
  }
  static void EndBuffer(j_compress_ptr info) {
    std::vector<JOCTET>& bytes = *Of(reinterpret_cast<j_common_ptr>(info)).bytes;
    bytes.resize(bytes.size() - info->dest->free_in_buffer);
  }

  // The frame libjpeg may jump back to: nothing here has a destructor.
  bool Run(JSAMPARRAY rows, JDIMENSION count, int width, int quality) {
    if (setjmp(jump) != 0)
      return false;
    jpeg_create_compress(&info);
    info.dest = &destination;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = count;
    // The pixel words as they lie in memory: blue, green, red and an unused byte.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.restart_in_rows = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < count)
      jpeg_write_scanlines(&info, rows + info.next_scanline, count - info.next_scanline);
    jpeg_finish_compress(&info);
    return true;
  }
};

// Compresses `count` rows into `bytes`, a JPEG file of its own. EJPEG.
void CompressPiece(const std::uint32_t* const* rows, std::size_t count, int width, int quality,
                   std::vector<JOCTET>& bytes) {
  PieceCompression compression;
  compression.bytes = &bytes;
  compression.info.client_data = &compression;
  compression.info.err = jpeg_std_error(&compression.errors);
  compression.errors.error_exit = PieceCompression::JumpOnError;
  compression.destination.init_destination = PieceCompression::StartBuffer;
  compression.destination.empty_output_buffer = PieceCompression::GrowBuffer;
  compression.destination.term_destination = PieceCompression::EndBuffer;
  // libjpeg only reads the rows, through its pointer type without const.
  auto* samples = reinterpret_cast<JSAMPARRAY>(const_cast<std::uint32_t**>(rows));
  const bool done = compression.Run(samples, static_cast<JDIMENSION>(count), width, quality);
  jpeg_destroy_compress(&compression.info);
  if (compression.out_of_memory)
    throw EOutOfMemory();
  if (!done)
    throw EJPEG("JPEG error #" + std::to_string(compression.message_code));
}

std::size_t BigEndian16(const JOCTET* bytes) {
  return std::size_t{bytes[0]} << 8 | bytes[1];
}

// Where the entropy-coded data of a file libjpeg made begins: after its scan header.
std::size_t ScanDataStart(const std::vector<JOCTET>& file) {
  std::size_t at = 2;  // after the start of image
  while (at + 4 <= file.size() && file[at] == kMarker) {
    const std::size_t end = at + 2 + BigEndian16(&file[at + 2]);
    if (file[at + 1] == kStartOfScan)
      return end;
    at = end;
  }
  throw EJPEG("JPEG error: no scan in a compressed piece");
}

// Sets the picture's height in the frame header of `header` (the bytes before the scan data).
void SetFrameHeight(std::vector<JOCTET>& header, std::size_t height) {
  std::size_t at = 2;
  while (at + 9 <= header.size()) {
    if (header[at + 1] == kBaselineFrame) {
      header[at + 5] = static_cast<JOCTET>(height >> 8);
      header[at + 6] = static_cast<JOCTET>(height & 0xFF);
      return;
    }
    at += 2 + BigEndian16(&header[at + 2]);
  }
  throw EJPEG("JPEG error: no frame header in a compressed piece");
}

// Numbers the restart markers in [first, last) from the block row `first_interval` on, as
// they follow each other in the whole file. Entropy-coded data hold 0xFF only before a stuffed
// 0 or a marker, so every 0xFF followed by RST0 to RST7 is one.
void RenumberRestarts(JOCTET* first, JOCTET* last, std::size_t first_interval) {
  std::size_t interval = first_interval;
  for (JOCTET* at = first; at + 1 < last; ++at) {
    at = static_cast<JOCTET*>(std::memchr(at, kMarker, static_cast<std::size_t>(last - at - 1)));
    if (at == nullptr)
      return;
    if (at[1] >= kFirstRestart && at[1] < kFirstRestart + 8) {
      at[1] = static_cast<JOCTET>(kFirstRestart + (interval++ & 7));
      ++at;
    }
  }
}

}  // namespace

JpegRowWriter::JpegRowWriter(const std::string& path, int width, int height, int quality)
    : file_((CheckStorableAs(PictureFileKind::Jpeg, width, height), path)),
      width_(width),
      height_(height),
      quality_(quality) {
  const std::size_t block_row_bytes =
      CheckedMul(CheckedPixelBytes(static_cast<std::size_t>(width), 1), kBlockRowHeight);
  // No more rows than the picture has: a small picture holds no batch's worth of memory.
  const std::size_t picture_block_rows =
      (static_cast<std::size_t>(height) + kBlockRowHeight - 1) / kBlockRowHeight;
  batch_rows_ =
      kBlockRowHeight * std::clamp<std::size_t>(kBatchBytes / block_row_bytes, 1,
                                                std::max<std::size_t>(picture_block_rows, 1));
}

JpegRowWriter::~JpegRowWriter() = default;

void JpegRowWriter::CheckWritable(std::size_t count) const {
  if (failed_)
    throw EInvalidArgument("The JPEG file failed before this row");
  if (count > static_cast<std::size_t>(height_) - rows_done_ - held_rows_)
    throw EInvalidArgument("A JPEG row past the picture's bottom");
}

void JpegRowWriter::WriteRow(const std::uint32_t* row) {
  WriteRows(&row, 1);
}

void JpegRowWriter::WriteRows(const std::uint32_t* const* rows, std::size_t count) {
  CheckWritable(count);
  const auto width = static_cast<std::size_t>(width_);
  const bool reaches_bottom = rows_done_ + held_rows_ + count == static_cast<std::size_t>(height_);
  if (held_rows_ + count < batch_rows_ && !reaches_bottom) {
    held_.resize(std::max(held_.size(), batch_rows_ * width));
    for (std::size_t r = 0; r < count; ++r)
      std::memcpy(&held_[(held_rows_ + r) * width], rows[r], width * 4);
    held_rows_ += count;
    return;
  }
  std::vector<const std::uint32_t*> all(held_rows_ + count);
  for (std::size_t r = 0; r < held_rows_; ++r)
    all[r] = &held_[r * width];
  std::copy(rows, rows + count, all.begin() + static_cast<std::ptrdiff_t>(held_rows_));
  try {
    const std::size_t taken = CompressBlockRows(all);
    // A batch is a whole number of block rows, so every held row was taken.
    held_rows_ = all.size() - taken;
    held_.resize(std::max(held_.size(), held_rows_ * width));
    for (std::size_t r = 0; r < held_rows_; ++r)
      std::memcpy(&held_[r * width], all[taken + r], width * 4);
  } catch (...) {
    failed_ = true;
    throw;
  }
}

std::size_t JpegRowWriter::CompressBlockRows(const std::vector<const std::uint32_t*>& rows) {
  const auto height = static_cast<std::size_t>(height_);
  const bool reaches_bottom = rows_done_ + rows.size() == height;
  const std::size_t taken =
      reaches_bottom ? rows.size() : rows.size() / kBlockRowHeight * kBlockRowHeight;
  if (taken == 0)
    return 0;
  const std::size_t piece_rows =
      kBlockRowHeight * std::max<std::size_t>(1, kPieceBytes / (static_cast<std::size_t>(width_) *
                                                                4 * kBlockRowHeight));
  const std::size_t pieces = (taken + piece_rows - 1) / piece_rows;
  std::vector<std::vector<JOCTET>> compressed(pieces);
  RunPieces(pieces, [&](std::size_t piece) {
    const std::size_t first = piece * piece_rows;
    CompressPiece(rows.data() + first, std::min(piece_rows, taken - first), width_, quality_,
                  compressed[piece]);
  });
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    std::vector<JOCTET>& bytes = compressed[piece];
    const std::size_t data_start = ScanDataStart(bytes);
    if (rows_done_ == 0) {
      std::vector<JOCTET> header(bytes.begin(), bytes.begin() + data_start);
      SetFrameHeight(header, height);
      file_.Write(header.data(), header.size());
    }
    // The piece's own end of image goes; a restart marker joins it to the next piece.
    JOCTET* data = bytes.data() + data_start;
    JOCTET* data_end = bytes.data() + bytes.size() - 2;
    RenumberRestarts(data, data_end, rows_done_ / kBlockRowHeight);
    rows_done_ += std::min(piece_rows, taken - piece * piece_rows);
    file_.Write(data, static_cast<std::size_t>(data_end - data));
    if (rows_done_ < height) {
      // After the block row just written, the last one of the piece.
      const std::size_t interval = rows_done_ / kBlockRowHeight - 1;
      const JOCTET restart[] = {kMarker, static_cast<JOCTET>(kFirstRestart + (interval & 7))};
      file_.Write(restart, sizeof restart);
    }
    std::vector<JOCTET>().swap(bytes);
  }
  return taken;
}

void JpegRowWriter::Commit() {
  if (rows_done_ < static_cast<std::size_t>(height_))
    throw EInvalidArgument("The JPEG file lacks rows");
  if (failed_)
    throw EInvalidArgument("The JPEG file failed before its end");
  const JOCTET end[] = {kMarker, kEndOfImage};
  file_.Write(end, sizeof end);
  file_.Commit();
}

namespace {

// About this much of the picture is handed to the writer at once, between progress reports:
// more than a batch of its pieces, so that they are compressed straight from the bitmap.
constexpr std::size_t kStepBytes = std::size_t{32} << 20;

}  // namespace

void StoreJpegFile(const TBitmap& bitmap, const std::string& path, int quality,
                   const WorkProgress& progress) {
  JpegRowWriter writer(path, bitmap.Width(), bitmap.Height(), quality);
  const int step = static_cast<int>(std::clamp<std::size_t>(
      kStepBytes / (4 * static_cast<std::size_t>(std::max(bitmap.Width(), 1))), 16, 1 << 20));
  std::vector<const std::uint32_t*> rows;
  for (int first = 0; first < bitmap.Height(); first += step) {
    const int last = std::min(bitmap.Height(), first + step);
    rows.clear();
    for (int row = first; row < last; ++row)
      rows.push_back(bitmap.ScanLine(row));
    writer.WriteRows(rows.data(), rows.size());
    ReportProgress(progress, static_cast<double>(last) / bitmap.Height());
  }
  writer.Commit();
  ReportProgress(progress, 1.0);
}
