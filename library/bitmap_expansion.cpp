// The library's functions over the programs' own engine, readers, writers and batch steps:
// each checks what the engine cannot, runs the programs' code, and turns any error into
// bitmap_expansion::Error with the batch tool's text for it.

#include "bitmap_expansion/bitmap_expansion.h"

#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

#include "cli/command_line.h"
#include "cli/error_text.h"
#include "cli/expand_picture_file.h"
#include "engine/enlargeable_source.h"
#include "engine/expansion_bands.h"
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
      // The codecs' parallel work (PNG compression) runs on the same threads.
      InstallPieceRunner([](std::size_t count, const std::function<void(std::size_t)>& body) {
        RunOnPassThreads(count, PassThreadCount(), body);
      });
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

void RunBand(int factor, const ExpansionBand& band) {
  if (factor == 2)
    ExpandBand2x(band);
  else
    ExpandBand3x(band);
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
    RunBand(factor, BandOf(factor, source, 0, height, height, destination));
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
    RunBand(factor, BandOf(factor, source, 0, height, height, result.View()));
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
  Guarded([&] { RunBand(factor, BandOf(factor, source, first, last, height, destination)); });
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
    if (channels.channels != 3 && channels.channels != 4)
      throw EInvalidArgument("A picture has 3 or 4 channels");
    if (channels.width < 0 || channels.height < 0)
      throw EInvalidArgument("Negative picture size");
    Picture picture;
    picture.width = channels.width;
    picture.height = channels.height;
    picture.words.resize(static_cast<std::size_t>(channels.width) *
                         static_cast<std::size_t>(channels.height));
    const std::ptrdiff_t c = channels.channel_step;
    std::uint32_t* word = picture.words.data();
    for (int row = 0; row < channels.height; ++row) {
      const std::uint8_t* pixel = channels.data + row * channels.row_step;
      for (int column = 0; column < channels.width; ++column, pixel += channels.column_step) {
        // Without alpha the top byte is 0, as in a loaded file's words.
        const std::uint32_t alpha = channels.channels == 4 ? pixel[3 * c] : 0;
        *word++ = std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[c]} << 8 | pixel[2 * c] |
                  alpha << 24;
      }
    }
    if (channels.channels == 4)
      FlattenOverWhite(picture.words.data(), picture.words.size());
    return picture;
  });
}

void ChannelsOfPicture(ConstPixels picture, std::uint8_t* red_green_blue) {
  Guarded([&] {
    PlaneOf<SourcePlane>(picture);  // the view's checks
    for (int row = 0; row < picture.height; ++row) {
      const std::uint32_t* word = RowOf(picture, row);
      for (int column = 0; column < picture.width; ++column, red_green_blue += 3) {
        red_green_blue[0] = static_cast<std::uint8_t>(word[column] >> 16);
        red_green_blue[1] = static_cast<std::uint8_t>(word[column] >> 8);
        red_green_blue[2] = static_cast<std::uint8_t>(word[column]);
      }
    }
  });
}

}  // namespace bitmap_expansion
