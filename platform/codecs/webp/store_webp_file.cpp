#include <webp/encode.h>

#include <algorithm>
#include <exception>
#include <string>

#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/replacing_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"

namespace {

// libwebp's working memory beside the picture, in copies of it, as measured on a 2100 × 2100
// picture (peaks of about 5.7 for lossless, 1.5 for lossy, with the copy handed over).
constexpr std::size_t kLosslessEncoderCopies = 6;
constexpr std::size_t kLossyEncoderCopies = 2;

// libwebp's effort: its method (0 to 6) and, for a lossless file, its quality (0 to 100), which
// there says how hard it looks for a smaller file. Its time grows with the pixels times the
// effort; at its defaults (method 4, lossless quality 75) a 2000 × 2000 picture took 3.4 s
// lossy and 15 s lossless on 8 cores, at method 0 1.4 s and 2.1 s (0.9 s at quality 0), for
// files a few per cent larger. So pictures up to 2 megapixels keep the defaults, up to 16 use
// less effort and larger ones the least.
//
// A lossy file keeps every macroblock's modes in a first partition of at most 512 KiB: past
// about 64 megapixels they fit only with its simpler modes for some blocks, which method 0
// does not offer (15000 x 12000 at quality 90 overflowed at method 0, fitted at method 2 with
// libwebp's partition limit at 100).
struct Effort {
  int method;
  float lossless_quality;
  int partition_limit;
};

Effort EffortFor(std::size_t pixels, bool lossless) {
  constexpr std::size_t kDefaultEffortPixels = std::size_t{1} << 21;
  constexpr std::size_t kLessEffortPixels = std::size_t{1} << 24;
  constexpr std::size_t kFullPartitionPixels = std::size_t{1} << 26;
  if (pixels <= kDefaultEffortPixels)
    return {4, 75, 0};
  if (pixels <= kLessEffortPixels)
    return {lossless ? 0 : 2, 75, 0};
  if (lossless || pixels <= kFullPartitionPixels)
    return {0, 0, 0};
  return {2, 0, 100};
}

// The effort of a second try at a lossy file whose first partition overflowed.
Effort FittingEffort(Effort tried) {
  return {std::max(tried.method, 2), tried.lossless_quality, 100};
}

struct Output {
  ReplacingFile* file;
  std::exception_ptr write_error;
  const WorkProgress* progress;
  double reported = 0;  // a second try reports nothing below the first one's progress
};

// libwebp tells how far it has come in percent; a nonzero answer lets it go on.
int TellProgress(int percent, const WebPPicture* picture) {
  auto* output = static_cast<Output*>(picture->custom_ptr);
  if (percent / 100.0 > output->reported) {
    output->reported = percent / 100.0;
    ReportProgress(*output->progress, output->reported);
  }
  return 1;
}

// libwebp hands the encoded bytes over as it makes them; 0 stops the encoder.
int WriteEncoded(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
  auto* output = static_cast<Output*>(picture->custom_ptr);
  try {
    output->file->Write(data, size);
    return 1;
  } catch (...) {
    output->write_error = std::current_exception();
    return 0;
  }
}

// Frees the encoder's copy of the pixels however the store ends.
struct PictureCopy {
  WebPPicture picture;
  PictureCopy() { WebPPictureInit(&picture); }
  PictureCopy(const PictureCopy&) = delete;
  PictureCopy& operator=(const PictureCopy&) = delete;
  ~PictureCopy() { WebPPictureFree(&picture); }
};

}  // namespace

void StoreWebPFile(const TBitmap& bitmap, const std::string& path, std::optional<int> quality,
                   const WorkProgress& progress) {
  CheckStorableAs(PictureFileKind::WebP, bitmap.Width(), bitmap.Height());
  // Checked first, so that a picture whose encoding would not fit is "Out of memory" rather
  // than the system's out-of-memory killer.
  const std::size_t bytes =
      static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()) * 4;
  CheckMemoryBudget((quality ? kLossyEncoderCopies : kLosslessEncoderCopies) * bytes, bytes);
  WebPConfig config;
  if (!WebPConfigInit(&config))
    throw EWebP("WebP error: the library does not match its header");
  Effort effort = EffortFor(
      static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()),
      !quality);
  if (quality) {
    config.quality = static_cast<float>(*quality);
  } else {
    config.lossless = 1;
  }
  // The threads libwebp has for a picture: its analysis and filtering beside the coding, and
  // lossless candidates side by side; they do not change the file.
  config.thread_level = 1;
  PictureCopy copy;
  WebPPicture& picture = copy.picture;
  picture.use_argb = 1;
  picture.width = bitmap.Width();
  picture.height = bitmap.Height();
  // The rows as they lie in memory, bottom-up ones with a negative step; the fourth byte of
  // each word is not taken, so the picture is opaque.
  const auto* top = reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(0));
  const int stride =
      bitmap.Height() > 1
          ? static_cast<int>(reinterpret_cast<const std::uint8_t*>(bitmap.ScanLine(1)) - top)
          : 4 * bitmap.Width();
  if (!WebPPictureImportBGRX(&picture, top, stride))
    throw EOutOfMemory();

  double reported = 0;
  for (bool first_try = true;; first_try = false) {
    config.method = effort.method;
    config.partition_limit = effort.partition_limit;
    if (!quality)
      config.quality = effort.lossless_quality;
    ReplacingFile file(path);
    Output output{&file, nullptr, &progress, reported};
    picture.writer = WriteEncoded;
    if (progress)
      picture.progress_hook = TellProgress;
    picture.custom_ptr = &output;
    const bool encoded = WebPEncode(&config, &picture) != 0;
    if (output.write_error)
      std::rethrow_exception(output.write_error);
    if (encoded) {
      file.Commit();
      return;
    }
    if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY)
      throw EOutOfMemory();
    if (picture.error_code != VP8_ENC_ERROR_PARTITION0_OVERFLOW || !first_try ||
        effort.partition_limit == 100)
      throw EWebP("WebP error #" + std::to_string(picture.error_code));
    reported = output.reported;
    effort = FittingEffort(effort);
  }
}
