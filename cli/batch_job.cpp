#include "cli/batch_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/escaped_name.h"
#include "cli/standard_output.h"
#include "engine/enlargeable_source.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/file_bytes.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/checked_size.h"
#include "stopwatch/qox7components.h"
#include "stopwatch/timer_at_known_rate.h"

BatchStopwatch::BatchStopwatch() = default;

BatchStopwatch::~BatchStopwatch() = default;

Tqox7Timer& BatchStopwatch::Timer() {
  if (!timer_)
    timer_ = NewTimerAtKnownRate(nullptr);
  return *timer_;
}

PictureFileKind OutputKind(const ExpandRequest& request) {
  if (request.output == kStandardStream)
    return request.format ? *request.format : StandardOutputKind();
  const PictureFileKind kind = StoredPictureFileKindOf(request.output);
  if (kind == PictureFileKind::Unsupported)
    RefuseStoredName(request.output);
  return kind;
}

LoadLimits BatchLoadLimits(const ExpandRequest& request, PictureFileKind output_kind,
                           int result_factor) {
  // The factor is known before the file is read: a picture the engine can never enlarge
  // (fewer than two rows or columns), whose enlargement the output's form could not hold (a
  // BMP file past 4 GiB − 1), or that would not fit the pixel budget beside its result, is
  // refused from its header, before anything is decoded.
  const auto side = static_cast<std::size_t>(std::max(result_factor, 0));
  LoadLimits limits;
  limits.reserved_per_pixel = side * side;
  // A picture its reader had to complete still loads, as in the window, with one line said.
  limits.warn = [input = request.input == kStandardStream
                             ? std::string("standard input")
                             : request.input](const std::string& warning) {
    std::fprintf(stderr, "bitmap-expand: %s\n", EscapedName(input + ": " + warning).c_str());
  };
  const int factor = request.factor;
  limits.check_size = [factor, output_kind](std::size_t width, std::size_t height) {
    CheckEnlargeableSource(static_cast<int>(width), static_cast<int>(height));
    CheckStorableAs(output_kind, CheckedScaledSide(static_cast<int>(width), factor),
                    CheckedScaledSide(static_cast<int>(height), factor));
  };
  return limits;
}

void LoadBatchSource(TBitmap& source, const ExpandRequest& request, PictureFileKind output_kind,
                     int result_factor) {
  const LoadLimits limits = BatchLoadLimits(request, output_kind, result_factor);
  if (request.input == kStandardStream) {
    // By its first bytes, and read no further than the picture goes.
    InputFile standard_input("/dev/stdin");
    LoadPictureStream(source, standard_input, limits);
  } else if (!LoadPictureFile(source, request.input, PictureFileKindOf(request.input), limits)) {
    throw UnsupportedFileTypeError(request.input);
  }
  // A picture that never set its size (an empty BMP file is 0 × 0) met no header check.
  CheckEnlargeableSource(source.Width(), source.Height());
}
