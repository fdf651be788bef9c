// The library's functions over the programs' own engine, readers, writers and batch steps:
// each checks what the engine cannot, runs the programs' code, and turns any error into
// bitmap_expansion::Error with the batch tool's text for it.

#include "bitmap_expansion/bitmap_expansion.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "cli/command_line.h"
#include "cli/error_text.h"
#include "cli/expand_picture_file.h"
#include "engine/enlarge_step.h"
#include "engine/enlargeable_source.h"
#include "engine/expansion_bands.h"
#include "engine/fast_row_kernels.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/pass_threads.h"
#include "engine/plane_access.h"
#include "platform/codecs/over_white.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"
#include "platform/runtime/parallel_pieces.h"

namespace bitmap_expansion {

Error::Error(const std::string& message) : std::runtime_error(message) {}
Error::~Error() = default;

const char* Version() {
  return BITMAP_EXPANSION_VERSION;
}

namespace {

// What each program's main block does once at start-up, done at the first call instead.
void StartOnce() {
  static const std::optional<std::string> kernel_set_error = [] {
    std::optional<std::string> error = KernelSetVariableError();
    if (!error) {
      StartPassThreads();
      // The codecs' parallel work runs on the same threads.
      InstallPieceRunner(RunOnAllPassThreads, PassThreadCount());
    }
    return error;
  }();
  if (kernel_set_error)
    throw EInvalidArgument(*kernel_set_error);
}

// The engine's floating-point mode for the length of a call, the caller's again after it.
class EngineFloatingPointMode {
 public:
  EngineFloatingPointMode() : callers_(CurrentFloatingPointMode()) { SetFloatingPointMode(); }
  ~EngineFloatingPointMode() { LoadFloatingPointMode(callers_); }
  EngineFloatingPointMode(const EngineFloatingPointMode&) = delete;
  EngineFloatingPointMode& operator=(const EngineFloatingPointMode&) = delete;

 private:
  FloatingPointMode callers_;
};

// Runs `work` as the programs run it, any error becoming Error with the batch tool's text.
template <class Work>
auto Guarded(Work&& work) -> decltype(work()) {
  try {
    StartOnce();
    const EngineFloatingPointMode mode;
    return work();
  } catch (...) {
    throw Error(ErrorText(std::current_exception()));
  }
}

void CheckFactor(int factor) {
  if (factor != 2 && factor != 3)
    throw BatchToolError(kFactorRule);
}

template <class Plane, class View>
Plane PlaneOf(const View& view) {
  using Byte = typename Plane::Byte;
  if (view.width < 0 || view.height < 0)
    throw EInvalidArgument("Negative picture size");
  if (reinterpret_cast<std::uintptr_t>(view.row0) % alignof(std::uint32_t) != 0 ||
      view.stride % static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)) != 0)
    throw EInvalidArgument("Pixel words are not 4-byte aligned");
  const auto width = static_cast<std::size_t>(view.width);
  if (view.height > 1 && static_cast<std::size_t>(view.stride < 0 ? -view.stride : view.stride) <
                             width * sizeof(std::uint32_t))
    throw EInvalidArgument("Rows overlap: the stride is less than a row");
  Plane plane;
  plane.row0 = reinterpret_cast<Byte*>(view.row0);
  plane.step = -view.stride;
  plane.width = width;
  plane.height = static_cast<std::size_t>(view.height);
  return plane;
}

ExpansionBand BandOf(int factor, ConstPixels source, std::size_t first, std::size_t last,
                     std::size_t height, Pixels destination) {
  CheckFactor(factor);
  return {.source = PlaneOf<SourcePlane>(source),
          .destination = PlaneOf<DestinationPlane>(destination),
          .first = first,
          .last = last,
          .height = height};
}

Picture PictureOf(const TBitmap& bitmap) {
  Picture picture;
  picture.width = bitmap.Width();
  picture.height = bitmap.Height();
  picture.words.resize(static_cast<std::size_t>(picture.width) *
                       static_cast<std::size_t>(picture.height));
  for (int row = 0; row < picture.height; ++row)
    std::memcpy(picture.words.data() + static_cast<std::size_t>(row) * picture.width,
                bitmap.ScanLine(row), static_cast<std::size_t>(picture.width) * 4);
  return picture;
}

const std::uint32_t* RowOf(ConstPixels pixels, int row) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::byte*>(pixels.row0) +
                                                row * pixels.stride);
}

// Work of this many bytes or more is shared among the threads; less stays on the caller's.
constexpr std::size_t kBandBytesPerThread = std::size_t{2} << 20;

// The threads the engine would give work of `bytes` bytes.
unsigned ThreadsFor(std::size_t bytes) {
  return PublicPassOptions(bytes).threads;
}

// Calls run(first, last) over runs of [0, count) (rows, bands) on as many threads as `bytes` of
// work take.
template <class Rows>
void SplitIntoRuns(std::size_t count, std::size_t bytes, Rows rows) {
  const unsigned threads = ThreadsFor(bytes);
  if (threads <= 1 || count < 2) {
    rows(std::size_t{0}, count);
    return;
  }
  const std::size_t runs = std::min<std::size_t>(count, threads * 4);
  RunOnPassThreads(runs, threads,
                   [&](std::size_t k) noexcept { rows(count * k / runs, count * (k + 1) / runs); });
}

void CheckChannels(const ChannelBytes& channels) {
  if (channels.channels != 3 && channels.channels != 4)
    throw EInvalidArgument("A picture has 3 or 4 channels");
  if (channels.width < 0 || channels.height < 0)
    throw EInvalidArgument("Negative picture size");
}

// Rows [first, last) of `channels` as pixel words, row after row from `words` on.
void WordsOfChannels(const ChannelBytes& channels, std::uint32_t* words, int first, int last) {
  const auto width = static_cast<std::size_t>(channels.width);
  const std::ptrdiff_t c = channels.channel_step;
  const bool alpha = channels.channels == 4;
  SplitIntoRuns(
      static_cast<std::size_t>(last - first), (last - first) * width * 4,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row) {
          const std::uint8_t* pixel =
              channels.data + (first + static_cast<std::ptrdiff_t>(row)) * channels.row_step;
          std::uint32_t* out = words + row * width;
          for (std::size_t column = 0; column < width; ++column, pixel += channels.column_step)
            // Without alpha the top byte is 0, as in a loaded file's words.
            out[column] = std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[c]} << 8 |
                          pixel[2 * c] | (alpha ? std::uint32_t{pixel[3 * c]} << 24 : 0);
          if (alpha)
            FlattenOverWhite(out, width);
        }
      });
}

// A word's red, green and blue as the low three bytes in memory order.
inline std::uint64_t RedGreenBlue(std::uint32_t word) {
  return __builtin_bswap32(word) >> 8;
}

// One row's words as bytes of red, green and blue: eight pixels at a time in three stores.
void ChannelsOfRow(const std::uint32_t* word, std::size_t width, std::uint8_t* out) {
  std::size_t column = 0;
  for (; column + 8 <= width; column += 8, out += 24) {
    std::uint64_t p[8];
    for (int k = 0; k < 8; ++k)
      p[k] = RedGreenBlue(word[column + k]);
    const std::uint64_t parts[3] = {p[0] | p[1] << 24 | p[2] << 48,
                                    p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56,
                                    p[5] >> 8 | p[6] << 16 | p[7] << 40};
    std::memcpy(out, parts, sizeof parts);
  }
  for (; column < width; ++column, out += 3) {
    out[0] = static_cast<std::uint8_t>(word[column] >> 16);
    out[1] = static_cast<std::uint8_t>(word[column] >> 8);
    out[2] = static_cast<std::uint8_t>(word[column]);
  }
}

// The red, green and blue of `words`' rows, row after row with no gap.
void ChannelsOfWords(ConstPixels words, std::uint8_t* red_green_blue) {
  const auto width = static_cast<std::size_t>(words.width);
  SplitIntoRuns(static_cast<std::size_t>(words.height), words.height * width * 4,
                [&](std::size_t begin, std::size_t end) {
                  for (std::size_t row = begin; row < end; ++row)
                    ChannelsOfRow(RowOf(words, static_cast<int>(row)), width,
                                  red_green_blue + row * width * 3);
                });
}

}  // namespace

ConstPixels Picture::View() const {
  return {words.data(), static_cast<std::ptrdiff_t>(width) * 4, width, height};
}

Pixels Picture::View() {
  return {words.data(), static_cast<std::ptrdiff_t>(width) * 4, width, height};
}

void Expand(int factor, ConstPixels source, Pixels destination) {
  Guarded([&] {
    CheckFactor(factor);
    CheckEnlargeableSource(source.width, source.height);
    CheckEnlargementSize(factor, source.width, source.height, destination.width,
                         destination.height);
    const auto height = static_cast<std::size_t>(source.height);
    ExpandBandBy(factor, BandOf(factor, source, 0, height, height, destination));
  });
}

Picture Expand(int factor, ConstPixels source) {
  return Guarded([&] {
    CheckFactor(factor);
    CheckEnlargeableSource(source.width, source.height);
    Picture result;
    result.width = CheckedScaledSide(source.width, factor);
    result.height = CheckedScaledSide(source.height, factor);
    result.words.resize(static_cast<std::size_t>(result.width) *
                        static_cast<std::size_t>(result.height));
    const auto height = static_cast<std::size_t>(source.height);
    ExpandBandBy(factor, BandOf(factor, source, 0, height, height, result.View()));
    return result;
  });
}

RowRange DestinationRowsOfBand(int factor, std::size_t first, std::size_t last,
                               std::size_t height) {
  return Guarded([&] {
    CheckFactor(factor);
    const DestinationRows rows =
        BandDestinationRows(static_cast<unsigned>(factor), first, last, height);
    return RowRange{rows.first, rows.last};
  });
}

void ExpandBand(int factor, ConstPixels source, std::size_t first, std::size_t last,
                std::size_t height, Pixels destination) {
  Guarded([&] { ExpandBandBy(factor, BandOf(factor, source, first, last, height, destination)); });
}

Picture Load(const std::string& path) {
  return Guarded([&] {
    TBitmap bitmap(TRowOrder::TopDown);
    if (!LoadPictureFile(bitmap, path))
      throw UnsupportedFileTypeError(path);
    return PictureOf(bitmap);
  });
}

void Store(ConstPixels picture, const std::string& path, std::optional<int> quality) {
  Guarded([&] {
    PlaneOf<SourcePlane>(picture);  // the view's checks
    TBitmap bitmap(TRowOrder::TopDown);
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(picture.width, picture.height);
    for (int row = 0; row < picture.height; ++row)
      std::memcpy(bitmap.ScanLine(row), RowOf(picture, row),
                  static_cast<std::size_t>(picture.width) * 4);
    StorePictureFile(bitmap, path, StoreOptions{.quality = quality});
  });
}

std::string ExpandFile(const std::string& input, const std::string& output, int factor,
                       std::optional<int> quality) {
  return Guarded([&] {
    CheckFactor(factor);
    ExpandRequest request;
    request.factor = factor;
    request.input = input;
    request.output = output;
    request.store.quality = quality;
    // One stopwatch for the process, as the batch tool has, made at the first file.
    static std::mutex stopwatch_mutex;
    static BatchStopwatch stopwatch;
    const std::lock_guard lock(stopwatch_mutex);
    return ExpandPictureFile(request, stopwatch);
  });
}

Picture PictureOfChannels(const ChannelBytes& channels) {
  return Guarded([&] {
    CheckChannels(channels);
    Picture picture;
    picture.width = channels.width;
    picture.height = channels.height;
    picture.words.resize(static_cast<std::size_t>(channels.width) *
                         static_cast<std::size_t>(channels.height));
    WordsOfChannels(channels, picture.words.data(), 0, channels.height);
    return picture;
  });
}

void ChannelsOfPicture(ConstPixels picture, std::uint8_t* red_green_blue) {
  Guarded([&] {
    PlaneOf<SourcePlane>(picture);  // the view's checks
    ChannelsOfWords(picture, red_green_blue);
  });
}

void ExpandChannels(int factor, const ChannelBytes& source, std::uint8_t* red_green_blue) {
  Guarded([&] {
    CheckFactor(factor);
    CheckChannels(source);
    CheckEnlargeableSource(source.width, source.height);
    const auto width = static_cast<std::size_t>(source.width);
    const auto height = static_cast<std::size_t>(source.height);
    const std::size_t destination_width = factor * width;
    const auto words = std::make_unique_for_overwrite<std::uint32_t[]>(width * height);
    const unsigned threads = ThreadsFor(destination_width * factor * height * 4);
    const PassThreadsReady ready(threads);
    WordsOfChannels(source, words.get(), 0, source.height);
    const ConstPixels source_words{words.get(), static_cast<std::ptrdiff_t>(width * 4),
                                   source.width, source.height};

    // Each thread takes bands small enough for the engine to write them in place, in its
    // caches, where the conversion reads them: the whole enlargement as words would go
    // through memory twice more than the bytes it ends in. The three-fold top row comes on top
    // of the first band's.
    const std::size_t row_bytes = destination_width * 4;
    const std::size_t lead = factor == 3 ? 1 : 0;
    const std::size_t rows_in_cache = kCachedBytes / row_bytes;
    const std::size_t rows_per_band = std::clamp<std::size_t>(
        rows_in_cache > lead ? (rows_in_cache - lead) / factor : 0, 1, height);
    const std::size_t bands = (height + rows_per_band - 1) / rows_per_band;
    std::mutex error_mutex;
    std::exception_ptr error;
    const auto expand_band = [&](std::size_t band_index) {
      const std::size_t first = band_index * rows_per_band;
      const std::size_t last = std::min(height, first + rows_per_band);
      const DestinationRows rows = BandDestinationRows(factor, first, last, height);
      // Each thread's own, kept for its next bands and calls.
      thread_local std::vector<std::uint32_t> band_words;
      band_words.resize(std::max(band_words.size(), (rows.last - rows.first) * destination_width));
      const Pixels band{band_words.data(), static_cast<std::ptrdiff_t>(row_bytes),
                        static_cast<int>(destination_width),
                        static_cast<int>(rows.last - rows.first)};
      const int source_rows = static_cast<int>(last - first + (last < height ? 1 : 0));
      ExpandBandBy(factor, BandOf(factor,
                                  {RowOf(source_words, static_cast<int>(first)),
                                   source_words.stride, source.width, source_rows},
                                  first, last, height, band));
      ChannelsOfWords(band, red_green_blue + rows.first * destination_width * 3);
    };
    // Runs of consecutive bands, so that each thread first touches pages of its own (a fresh
    // array's huge pages are zeroed by the thread that touches them, the others waiting).
    SplitIntoRuns(bands, destination_width * factor * height * 4,
                  [&](std::size_t begin, std::size_t end) {
                    try {
                      for (std::size_t band_index = begin; band_index < end; ++band_index)
                        expand_band(band_index);
                    } catch (...) {
                      const std::lock_guard lock(error_mutex);
                      if (!error)
                        error = std::current_exception();
                    }
                  });
    if (error)
      std::rethrow_exception(error);
  });
}

}  // namespace bitmap_expansion
