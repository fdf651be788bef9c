#include "platform/codecs/png_image_data.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "platform/codecs/png_chunk.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

// About a megabyte of filtered rows per band: large enough that the sync flush between
// bands costs nothing, small enough that every core gets work on pictures of a few rows.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr unsigned kMaxThreads = 8;
// ISA-L's fastest level that looks for repeats: as fast here as zlib's Huffman-only mode is
// a third as fast, and it still finds the runs of screenshots and drawings.
constexpr unsigned kLevel = 1;
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
constexpr std::uint8_t kUpFilter = 2;

// Filter byte, then red, green and blue of each pixel less those of the pixel above.
void FilterRow(const std::uint32_t* row, const std::uint32_t* above, int width, std::uint8_t* out) {
  *out++ = kUpFilter;
  for (int x = 0; x < width; ++x) {
    const std::uint32_t word = row[x];
    const std::uint32_t up = above ? above[x] : 0;
    out[0] = static_cast<std::uint8_t>((word >> 16) - (up >> 16));
    out[1] = static_cast<std::uint8_t>((word >> 8) - (up >> 8));
    out[2] = static_cast<std::uint8_t>(word - up);
    out += 3;
  }
}

struct Band {
  int first_row = 0;
  int rows = 0;
  bool last = false;
  std::vector<std::uint8_t> chunk;  // the IDAT chunk of the band's compressed rows
  uLong adler = 1;                  // Adler-32 of the band's filtered rows
  std::size_t filtered_bytes = 0;
  std::exception_ptr error;
};

// Deflates `in` with ISA-L into `out`: ended by a sync flush, or by the final block.
void Deflate(std::uint8_t* in, std::size_t size, bool last, std::vector<std::uint8_t>& out) {
  auto level_buffer = std::make_unique<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
  isal_zstream stream;
  isal_deflate_init(&stream);
  stream.level = kLevel;
  stream.level_buf = level_buffer.get();
  stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
  stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
  stream.end_of_stream = last ? 1 : 0;
  stream.next_in = in;
  stream.avail_in = static_cast<std::uint32_t>(size);
  out.resize(CheckedAdd(size + size / 8, 1024));
  std::size_t written = 0;
  for (;;) {
    stream.next_out = out.data() + written;
    stream.avail_out = static_cast<std::uint32_t>(out.size() - written);
    if (isal_deflate(&stream) != COMP_OK)
      throw EOutOfMemory();
    written = out.size() - stream.avail_out;
    const bool done = last ? stream.internal_state.state == ZSTATE_END
                           : stream.avail_in == 0 && stream.avail_out > 0;
    if (done)
      break;
    out.resize(CheckedMul(out.size(), 2));
  }
  out.resize(written);
}

void MakeBand(const TBitmap& bitmap, Band& band) noexcept {
  try {
    const int width = bitmap.Width();
    const std::size_t row_bytes = CheckedAdd(CheckedMul(static_cast<std::size_t>(width), 3), 1);
    band.filtered_bytes = CheckedMul(row_bytes, static_cast<std::size_t>(band.rows));
    std::vector<std::uint8_t> filtered(band.filtered_bytes);
    for (int i = 0; i < band.rows; ++i) {
      const int row = band.first_row + i;
      FilterRow(bitmap.ScanLine(row), row > 0 ? bitmap.ScanLine(row - 1) : nullptr, width,
                filtered.data() + row_bytes * static_cast<std::size_t>(i));
    }
    band.adler = adler32_z(adler32_z(0, nullptr, 0), filtered.data(), filtered.size());
    std::vector<std::uint8_t> compressed;
    Deflate(filtered.data(), filtered.size(), band.last, compressed);
    band.chunk.clear();
    AppendPngChunk(band.chunk, "IDAT", compressed.data(), compressed.size());
  } catch (...) {
    band.error = std::current_exception();
  }
}

unsigned ThreadCount() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

}  // namespace

void MakePngImageData(const TBitmap& bitmap,
                      const std::function<void(const std::vector<std::uint8_t>&)>& write) {
  std::vector<std::uint8_t> chunk;
  AppendPngChunk(chunk, "IDAT", kZlibHeader, sizeof kZlibHeader);
  write(chunk);

  const std::size_t row_bytes = static_cast<std::size_t>(bitmap.Width()) * 3 + 1;
  const int band_rows =
      static_cast<int>(std::clamp<std::size_t>(kBandBytes / row_bytes, 1, bitmap.Height()));
  std::vector<Band> bands(ThreadCount());
  uLong adler = adler32_z(0, nullptr, 0);
  // Rounds of one band per thread; each round's chunks are written in order once all are
  // made.
  for (int next_row = 0; next_row < bitmap.Height();) {
    std::size_t count = 0;
    for (; count < bands.size() && next_row < bitmap.Height(); ++count) {
      Band& band = bands[count];
      band.first_row = next_row;
      band.rows = std::min(band_rows, bitmap.Height() - next_row);
      next_row += band.rows;
      band.last = next_row == bitmap.Height();
    }
    {
      std::vector<std::jthread> helpers;
      for (std::size_t i = 1; i < count; ++i)
        helpers.emplace_back([&bitmap, &band = bands[i]] { MakeBand(bitmap, band); });
      MakeBand(bitmap, bands[0]);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (bands[i].error)
        std::rethrow_exception(bands[i].error);
      adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].filtered_bytes));
      write(bands[i].chunk);
    }
  }

  std::uint8_t trailer[4];
  PutBigEndian32(trailer, static_cast<std::uint32_t>(adler));
  chunk.clear();
  AppendPngChunk(chunk, "IDAT", trailer, sizeof trailer);
  write(chunk);
}
