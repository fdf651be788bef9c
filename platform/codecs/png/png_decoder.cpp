#include "platform/codecs/png/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "platform/codecs/files/buffered_reader.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_row_reader.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;  // a palette needs 768

// What libpng reads from, and what it said when it gave up. libpng reports a fatal error by
// calling the error function, which must not return: it jumps back into PngRows.
struct ReadState {
  BufferedReader& file;
  png_uint_32 height = 0;
  bool reading_rows = false;
  char reason[256] = {};
};

// What the readers' setjmp returns after a jump: libpng failed, or the picture is complete.
constexpr int kLibraryFailed = 1;
constexpr int kAllRowsRead = 2;

ReadState& StateOf(png_structp png) {
  return *static_cast<ReadState*>(png_get_io_ptr(png));
}

// Past the last row of the last pass; libpng counts passes on to 7 after the last one of an
// interlaced picture.
bool AllRowsRead(png_structp png, const ReadState& state) {
  return state.reading_rows &&
         (png_get_current_pass_number(png) >= 7 || png_get_current_row_number(png) >= state.height);
}

void ReadFromStream(png_structp png, png_bytep out, std::size_t count) {
  ReadState& state = StateOf(png);
  // Once every row is read, libpng would inflate whatever image data remain (a few bytes
  // that inflate to gigabytes among them) and read on to the end chunk: the picture is
  // complete, so nothing more is read but the CRC that ends the current chunk.
  if (AllRowsRead(png, state) && (png_get_io_state(png) & PNG_IO_CHUNK_CRC) == 0)
    png_longjmp(png, kAllRowsRead);
  if (!state.file.Read(out, count))
    png_error(png, "the file ends before the picture does");
}

[[noreturn]] void KeepReasonAndJump(png_structp png, png_const_charp message) {
  // The error pointer, unlike the I/O pointer, is set before libpng can fail.
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::strncpy(state->reason, message ? message : "unknown error", sizeof state->reason - 1);
  png_longjmp(png, kLibraryFailed);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Asks libpng for blue, green, red and a zero byte per pixel: the bitmap's word layout.
void AskForPixelWords(png_structp png, png_infop info) {
  const int colour_type = png_get_color_type(png, info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  // Transparency composited over white, a 16-bit picture's at 16 bits before the scaling:
  // libpng rounds (a × c + (max − a) × max) / max to the nearest, max being 255 or 65535.
  // The file's gamma plays no part (its chunk is not read), so the channels mix as stored.
  if (png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  if (colour_type & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS)) {
    // In 8-bit terms: libpng widens it for a 16-bit picture.
    png_color_16 white{0, 255, 255, 255, 255};
    png_set_background_fixed(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
  }
  png_set_scale_16(png);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
}

// One picture's reading, a row at a time. libpng reports a fatal error by jumping back into
// the member function that called it, which sets the jump's target itself and reads nothing
// after the jump but members.
class PngRows final : public PictureRowReader {
 public:
  explicit PngRows(ByteStream& file) : reader_(file), state_{reader_} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, KeepReasonAndJump, IgnoreWarning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!info_) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw EOutOfMemory();
    }
    png_set_read_fn(png_, &state_, ReadFromStream);
  }
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;
  ~PngRows() override { png_destroy_read_struct(&png_, &info_, nullptr); }

  // Reads the chunks up to the image data and checks the header's size against `limits`.
  void ReadHeader(const LoadLimits& limits) {
    if (setjmp(png_jmpbuf(png_)) != 0)
      ThrowLibraryError();
    // Sides beyond int are no bitmap; the bitmap itself checks what it may allocate.
    png_set_user_limits(png_, INT_MAX, INT_MAX);
    png_set_chunk_malloc_max(png_, kMaxChunkBytes);
    // Text, colour profiles, gamma and the like play no part in the pixel words: skipped
    // unread, so that one claiming gigabytes costs nothing (libpng would allocate and clear
    // a buffer of that size first). IHDR, PLTE, tRNS, IDAT and IEND are still read.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png_, info_);
    const png_uint_32 width = png_get_image_width(png_, info_);
    const png_uint_32 height = png_get_image_height(png_, info_);
    CheckHeaderSize(limits, width, height);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  }

  // Sets up the pixel words and libpng's row buffers (up to twice a bitmap row); the number of
  // passes over the rows.
  int PrepareRows() {
    if (setjmp(png_jmpbuf(png_)) != 0)
      ThrowLibraryError();
    AskForPixelWords(png_, info_);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != static_cast<std::size_t>(width_) * 4)
      png_error(png_, "unexpected row size");
    state_.height = static_cast<png_uint_32>(height_);
    state_.reading_rows = true;
    return passes_;
  }

  // The next row of the current pass, added to what `row` holds of the earlier passes.
  void ReadPassRow(std::uint32_t* row) {
    if (complete_)
      return;
    switch (setjmp(png_jmpbuf(png_))) {
      case 0:
        break;
      case kAllRowsRead:
        complete_ = true;
        return;
      default:
        ThrowLibraryError();
    }
    png_read_row(png_, reinterpret_cast<png_bytep>(row), nullptr);
  }

  std::size_t HeldBytes() const override {
    return interlaced_ ? CheckedPixelBytes(static_cast<std::size_t>(width_),
                                           static_cast<std::size_t>(height_))
                       : 0;
  }

  void Start(std::size_t) override {
    // The passes of an interlaced picture each add pixels to every row: it is decoded whole.
    if (PrepareRows() > 1) {
      picture_.SetPixelFormat(pf32bit);
      picture_.SetSize(width_, height_);
      ReadPasses(picture_);
    }
  }

  void ReadRow(std::uint32_t* row) override {
    if (passes_ > 1) {
      std::copy_n(picture_.ScanLine(next_row_++), width_, row);
      return;
    }
    ReadPassRow(row);
  }

  // Every pass's rows into `picture`, of the header's size.
  void ReadPasses(TBitmap& picture) {
    for (int pass = 0; pass < passes_; ++pass) {
      for (int row = 0; row < height_; ++row)
        ReadPassRow(picture.ScanLine(row));
    }
  }

 private:
  [[noreturn]] void ThrowLibraryError() const {
    throw EPNG(std::string("PNG error: ") + state_.reason);
  }

  BufferedReader reader_;
  ReadState state_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  bool interlaced_ = false;
  int passes_ = 1;
  bool complete_ = false;                // every row read: libpng is asked for nothing more
  TBitmap picture_{TRowOrder::TopDown};  // an interlaced picture, decoded whole
  int next_row_ = 0;
};

}  // namespace

TBitmap DecodePng(const std::uint8_t* data, std::size_t size, TRowOrder order,
                  const LoadLimits& limits) {
  MemoryByteStream memory(data, size);
  return DecodePng(memory, order, limits);
}

TBitmap DecodePng(ByteStream& file, TRowOrder order, const LoadLimits& limits) {
  PngRows rows(file);
  rows.ReadHeader(limits);
  TBitmap picture(order);
  picture.SetPixelFormat(pf32bit);  // the words are final: top bytes 0
  // Sized before libpng makes its row buffers, so that the bitmap's limits bound those too.
  picture.SetSize(rows.Width(), rows.Height());
  rows.PrepareRows();
  rows.ReadPasses(picture);
  return picture;
}

std::unique_ptr<PictureRowReader> OpenPngRows(ByteStream& file, const LoadLimits& limits) {
  auto rows = std::make_unique<PngRows>(file);
  rows->ReadHeader(limits);
  return rows;
}

void LoadPngFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  InputFile file(path);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodePng(file, bitmap.RowOrder(), limits);
}
