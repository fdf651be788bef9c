#include "platform/codecs/png_decoder.h"

#include <png.h>

#include <climits>
#include <cstring>
#include <exception>
#include <string>

#include "platform/codecs/buffered_reader.h"
#include "platform/core/exception.h"

namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;  // a palette needs 768

// What libpng reads from, and what it said when it gave up. libpng reports a fatal error by
// calling the error function, which must not return: it jumps back into RunReader, whose
// frame holds nothing with a destructor.
struct ReadState {
  BufferedReader& file;
  png_uint_32 height = 0;
  bool reading_rows = false;
  char reason[256] = {};
};

// What RunReader's setjmp returns after a jump: libpng failed, or the picture is complete.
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

bool SizePicture(TBitmap& picture, png_uint_32 width, png_uint_32 height, const LoadLimits& limits,
                 std::exception_ptr& error) noexcept {
  try {
    CheckHeaderSize(limits, width, height);
    picture.SetSize(static_cast<int>(width), static_cast<int>(height));
    return true;
  } catch (...) {
    error = std::current_exception();
    return false;
  }
}

enum class Outcome { Decoded, LibraryFailed, SizeFailed };

Outcome RunReader(png_structp png, png_infop info, ReadState& state, TBitmap& picture,
                  const LoadLimits& limits, std::exception_ptr& size_error) {
  switch (setjmp(png_jmpbuf(png))) {
    case 0:
      break;
    case kAllRowsRead:
      return Outcome::Decoded;
    default:
      return Outcome::LibraryFailed;
  }
  // Sides beyond int are no bitmap; the bitmap itself checks what it may allocate.
  png_set_user_limits(png, INT_MAX, INT_MAX);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Text, colour profiles, gamma and the like play no part in the pixel words: skipped
  // unread, so that one claiming gigabytes costs nothing (libpng would allocate and clear
  // a buffer of that size first). IHDR, PLTE, tRNS, IDAT and IEND are still read.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Sized before libpng makes its row buffers (up to twice a bitmap row), so that the
  // bitmap's limits bound those too.
  if (!SizePicture(picture, width, height, limits, size_error))
    return Outcome::SizeFailed;
  AskForPixelWords(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4)
    png_error(png, "unexpected row size");
  state.height = height;
  state.reading_rows = true;
  // Each pass of an interlaced picture adds its pixels to the rows of the earlier ones.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 row = 0; row < height; ++row)
      png_read_row(png, reinterpret_cast<png_bytep>(picture.ScanLine(static_cast<int>(row))),
                   nullptr);
  }
  return Outcome::Decoded;
}

}  // namespace

TBitmap DecodePng(const std::uint8_t* data, std::size_t size, TRowOrder order,
                  const LoadLimits& limits) {
  MemoryByteStream memory(data, size);
  return DecodePng(memory, order, limits);
}

TBitmap DecodePng(ByteStream& file, TRowOrder order, const LoadLimits& limits) {
  BufferedReader reader(file);
  ReadState state{reader};
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, KeepReasonAndJump, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw EOutOfMemory();
  }
  png_set_read_fn(png, &state, ReadFromStream);
  TBitmap picture(order);
  picture.SetPixelFormat(pf32bit);  // the words are final: top bytes 0
  std::exception_ptr size_error;
  const Outcome outcome = RunReader(png, info, state, picture, limits, size_error);
  png_destroy_read_struct(&png, &info, nullptr);
  switch (outcome) {
    case Outcome::Decoded:
      return picture;
    case Outcome::SizeFailed:
      std::rethrow_exception(size_error);
    case Outcome::LibraryFailed:
      break;
  }
  throw EPNG(std::string("PNG error: ") + state.reason);
}
