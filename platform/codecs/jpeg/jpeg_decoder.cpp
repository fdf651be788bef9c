#include "platform/codecs/jpeg/jpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <functional>
#include <memory>
#include <string>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/buffered_reader.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_row_reader.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// into DecodeJpeg, which throws the layer's error from there.
struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to the trap
  std::jmp_buf jump;
  int first_warning = 0;  // the message code of the first warning
};

[[noreturn]] void JumpToTrap(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// A progressive picture may hold any number of scans, and each one passes over the whole
// picture: a small file of many tiny scans could keep the decoder busy for minutes. Real
// files have a few dozen at most. Large pictures get fewer, so that the scans' work stays
// within about 2^32 pixels in all (a few seconds), yet never fewer than 24: the usual
// progressions take 10 scans for colour and 18 for four components.
constexpr std::uint64_t kMaxScans = 1000;
constexpr std::uint64_t kMinScanLimit = 24;
constexpr std::uint64_t kScanWorkPixels = std::uint64_t{1} << 32;

std::uint64_t ScanLimit(j_decompress_ptr info) {
  const std::uint64_t pixels =
      std::max<std::uint64_t>(1, std::uint64_t{info->image_width} * info->image_height);
  return std::clamp(kScanWorkPixels / pixels, kMinScanLimit, kMaxScans);
}

void StopAfterTooManyScans(j_common_ptr common) {
  const auto info = reinterpret_cast<j_decompress_ptr>(common);
  if (static_cast<std::uint64_t>(info->input_scan_number) > ScanLimit(info))
    ERREXIT(common, JERR_BAD_PROGRESSION);
}

// Warnings are counted and the first one's code kept, for the caller to hear of once the
// picture is complete; libjpeg's trace messages (level 1 and up) are dropped.
void CountWarning(j_common_ptr info, int level) {
  auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
  if (level >= 0)
    return;
  if (trap->manager.num_warnings++ == 0)
    trap->first_warning = trap->manager.msg_code;
}
void IgnoreOutput(j_common_ptr) {}

std::uint32_t Word(unsigned red, unsigned green, unsigned blue) {
  return (red << 16) | (green << 8) | blue;
}

// Adobe's CMYK JPEGs store inverted ink amounts, so libjpeg's C, M, Y and K are already
// 255 − ink: each channel is the product of its own value and K, rounded.
unsigned FromInvertedInk(unsigned value, unsigned black) {
  return (value * black + 127) / 255;
}

void ConvertRow(const j_decompress_ptr info, const JSAMPLE* in, std::uint32_t* out, int width) {
  if (info->quantize_colors) {
    // Indices into libjpeg's palette; grey pictures have one component, its levels.
    JSAMPARRAY map = info->colormap;
    const bool grey = info->out_color_components == 1;
    for (int x = 0; x < width; ++x) {
      const unsigned index = in[x];
      out[x] = grey ? Word(map[0][index], map[0][index], map[0][index])
                    : Word(map[0][index], map[1][index], map[2][index]);
    }
  } else if (info->out_color_space == JCS_CMYK) {
    for (int x = 0; x < width; ++x, in += 4) {
      out[x] = Word(FromInvertedInk(in[0], in[3]), FromInvertedInk(in[1], in[3]),
                    FromInvertedInk(in[2], in[3]));
    }
  } else {
    for (int x = 0; x < width; ++x, in += 3)
      out[x] = Word(in[0], in[1], in[2]);
  }
}

void ApplyLoadSettings(j_decompress_ptr info) {
  if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
    info->out_color_space = JCS_CMYK;
  } else if (info->out_color_space == JCS_GRAYSCALE) {
    info->quantize_colors = TRUE;
    info->desired_number_of_colors = 236;
  } else {
    info->out_color_space = JCS_RGB;
  }
}

// libjpeg's source of bytes, fed from the file a buffer at a time as the decoder asks. As with
// libjpeg's own file source: an empty file is JERR_INPUT_EMPTY, and a file that ends early
// gets a warning and an end marker, so that what was decoded stays.
struct StreamSource {
  jpeg_source_mgr manager;  // first, so that libjpeg's pointer to it is one to the source
  BufferedReader* file;
  bool started;
};

constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<StreamSource*>(info->src);
  const std::uint8_t* bytes = nullptr;
  // The first fill takes the start-of-image marker alone: a file that is no JPEG costs no more.
  const std::size_t got = source->file->Next(bytes, source->started ? ~std::size_t{0} : 2);
  if (got == 0) {
    if (!source->started)
      ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEndOfImage;
    source->manager.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  source->started = true;
  source->manager.next_input_byte = bytes;
  source->manager.bytes_in_buffer = got;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    manager.bytes_in_buffer = 0;
    (void)manager.fill_input_buffer(info);
  }
  if (count > 0) {
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

// One picture's decompression, a row at a time. The jumps back from libjpeg pass only
// libjpeg's C frames and the trap's own, none of which holds anything with a destructor; each
// member function that calls libjpeg sets the jump's target itself, and reads nothing after
// the jump but members.
class JpegRows final : public PictureRowReader {
 public:
  explicit JpegRows(ByteStream& file) : reader_(file) {
    source_.file = &reader_;
    source_.manager.init_source = InitSource;
    source_.manager.fill_input_buffer = FillInputBuffer;
    source_.manager.skip_input_data = SkipInputData;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = TermSource;
    progress_.progress_monitor = StopAfterTooManyScans;
    info_.err = jpeg_std_error(&trap_.manager);
    trap_.manager.error_exit = JumpToTrap;
    trap_.manager.emit_message = CountWarning;
    trap_.manager.output_message = IgnoreOutput;
  }
  JpegRows(const JpegRows&) = delete;
  JpegRows& operator=(const JpegRows&) = delete;
  // Destroying a decompressor that was never created (all zero) does nothing.
  ~JpegRows() override { jpeg_destroy_decompress(&info_); }

  // Reads the header with the load settings, then checks its size against `limits`.
  void ReadHeader(const LoadLimits& limits) {
    if (setjmp(trap_.jump) != 0)
      ThrowTrapped();
    jpeg_create_decompress(&info_);
    info_.progress = &progress_;
    info_.src = &source_.manager;
    jpeg_read_header(&info_, TRUE);
    ApplyLoadSettings(&info_);
    CheckHeaderSize(limits, info_.image_width, info_.image_height);
    warn_ = limits.warn;
    width_ = static_cast<int>(info_.image_width);
    height_ = static_cast<int>(info_.image_height);
  }

  void Start(std::size_t held_bytes) override { StartWithin(MemoryBudgetBeside(held_bytes)); }

  // libjpeg's own buffers, which a progressive picture needs whole, get `memory_left`; 0
  // would mean no limit to libjpeg.
  void StartWithin(std::size_t memory_left) {
    if (memory_left == 0)
      throw EOutOfMemory();
    if (setjmp(trap_.jump) != 0)
      ThrowTrapped();
    info_.mem->max_memory_to_use =
        static_cast<long>(std::min<std::size_t>(memory_left, static_cast<std::size_t>(LONG_MAX)));
    jpeg_start_decompress(&info_);
    samples_ = (*info_.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info_), JPOOL_IMAGE,
        info_.output_width * static_cast<JDIMENSION>(info_.output_components), 1);
    // At full scale libjpeg's output has the header's size; the bounds hold whatever it says.
    converted_width_ = std::min(static_cast<int>(info_.output_width), width_);
  }

  void ReadRow(std::uint32_t* row) override {
    if (setjmp(trap_.jump) != 0)
      ThrowTrapped();
    int converted = 0;
    if (info_.output_scanline < info_.output_height &&
        jpeg_read_scanlines(&info_, samples_, 1) == 1) {
      ConvertRow(&info_, samples_[0], row, converted_width_);
      converted = converted_width_;
    }
    // With the last row decoded the picture is complete: what follows it in the file (its end
    // marker, or anything at all) is not read.
    std::fill(row + converted, row + width_, 0u);
    if (++rows_read_ == height_ && trap_.manager.num_warnings > 0 && warn_) {
      warn_("JPEG warning #" + std::to_string(trap_.first_warning) +
            " (data missing or damaged, completed by libjpeg)");
    }
  }

 private:
  [[noreturn]] void ThrowTrapped() const {
    throw EJPEG("JPEG error #" + std::to_string(trap_.manager.msg_code));
  }

  BufferedReader reader_;
  StreamSource source_{};
  jpeg_decompress_struct info_{};
  ErrorTrap trap_{};
  jpeg_progress_mgr progress_{};
  JSAMPARRAY samples_ = nullptr;
  int converted_width_ = 0;
  int rows_read_ = 0;
  std::function<void(const std::string&)> warn_;
};

}  // namespace

void DecodeJpeg(const std::uint8_t* data, std::size_t size, TBitmap& bitmap,
                const LoadLimits& limits) {
  MemoryByteStream memory(data, size);
  DecodeJpeg(memory, bitmap, limits);
}

void DecodeJpeg(ByteStream& file, TBitmap& bitmap, const LoadLimits& limits) {
  JpegRows rows(file);
  rows.ReadHeader(limits);
  bitmap.SetSize(rows.Width(), rows.Height());
  rows.StartWithin(MemoryBudgetBeside(CheckedPixelBytes(static_cast<std::size_t>(bitmap.Width()),
                                                        static_cast<std::size_t>(bitmap.Height())),
                                      limits));
  for (int row = 0; row < bitmap.Height(); ++row)
    rows.ReadRow(bitmap.ScanLine(row));
}

std::unique_ptr<PictureRowReader> OpenJpegRows(ByteStream& file, const LoadLimits& limits) {
  auto rows = std::make_unique<JpegRows>(file);
  rows->ReadHeader(limits);
  return rows;
}

void LoadJpegFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  InputFile file(path);
  DecodeJpeg(file, bitmap, limits);
}
