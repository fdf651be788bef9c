/*
 * Runs one enlargement from input to output. ExpandPictureFile first refuses an output that would
 * overwrite its input, then takes one of two paths. Forms that StreamsTo accepts are enlarged and
 * written band by band and committed at once. The others go through EnlargeWholePicture, which
 * loads, sizes, checks and times the whole result, and then through StoreResult.
 */
#include "cli/expand_picture_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/escaped_name.h"
#include "cli/repeat_summary.h"
#include "cli/same_file.h"
#include "cli/standard_output.h"
#include "cli/streamed_enlargement.h"
#include "engine/enlarge_step.h"
#include "engine/enlargeable_source.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/file_bytes.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/checked_size.h"
#include "stopwatch/qox7components.h"
#include "stopwatch/timer_at_known_rate.h"

Enlargement EnlargeWholePicture(const ExpandRequest& request, BatchStopwatch& stopwatch) {
  TBitmap source;
  // The output's name, and so its form, are known before anything is read.
  const PictureFileKind output_kind = OutputKind(request);
  LoadBatchSource(source, request, output_kind, request.factor);

  // Made after the first load, so that a bad INPUT never waits for a calibration.
  Tqox7Timer& timer = stopwatch.Timer();

  // Each side is multiplied by the factor: a 1000 by 700 source at factor 3 asks for 3000 by 2100.
  const int width = CheckedScaledSide(source.Width(), request.factor);
  const int height = CheckedScaledSide(source.Height(), request.factor);
  // A result that the output's form cannot hold is refused before the work of making it.
  CheckStorableAs(output_kind, width, height);
  TBitmap result;
  SizeEnlargement(result, source, request.factor);
  std::vector<double> microseconds;
  // With repeat 0 the loop still runs once. Each run rewrites the same result and records its
  // microseconds, so repeat 5 gives five times for BestAndMedianText.
  for (int run = 0; run < std::max(request.repeat, 1); ++run) {
    ExpandTimed(request.factor, result, source, timer);
    microseconds.push_back(timer.ElapsedMicroseconds());
  }

  // A single run reports the timer's own elapsed text, not the recorded microseconds.
  std::string time_text =
      request.repeat == 0 ? timer.ElapsedText() : BestAndMedianText(microseconds);
  return {std::move(result), std::move(time_text)};
}

void CheckOutputIsNotInput(const ExpandRequest& request) {
  const bool from_standard_input = request.input == kStandardStream;
  const bool to_standard_output = request.output == kStandardStream;
  // A terminal on standard output is refused whatever the input is.
  if (to_standard_output && ::isatty(STDOUT_FILENO))
    throw BatchToolError(
        "standard output is a terminal: send the picture to a file or a pipe (> big.bmp)");
  if (!from_standard_input && !to_standard_output) {
    // The comparison uses the name the store will actually write, not request.output as given.
    const std::string output = StoredFileName(request.output);
    if (SameFile(request.input, output))
      throw BatchToolError(output + " is the input " + request.input + ": it would be replaced");
    return;
  }
  // Through the streams, only a regular file can be both ends: the same device or socket on
  // both sides is a conversation, not a file to keep.
  const std::string input = from_standard_input ? "/dev/stdin" : request.input;
  const std::string output = to_standard_output ? "/dev/stdout" : StoredFileName(request.output);
  struct stat input_file {};
  struct stat output_file {};
  // A failed stat, an output that is not a regular file, or a different device or inode all mean
  // no clash, and the check returns quietly.
  if (::stat(input.c_str(), &input_file) != 0 || ::stat(output.c_str(), &output_file) != 0 ||
      !S_ISREG(output_file.st_mode) || input_file.st_dev != output_file.st_dev ||
      input_file.st_ino != output_file.st_ino)
    return;
  // Both ends are now the same regular file; the message says which end is a stream.
  if (!from_standard_input)
    throw BatchToolError("standard output is the input " + request.input +
                         ": it would be overwritten");
  if (!to_standard_output)
    throw BatchToolError(output + " is standard input: it would be replaced");
  throw BatchToolError("standard output is standard input: it would be overwritten");
}

void StoreResult(const TBitmap& result, const ExpandRequest& request,
                 const WorkProgress& progress) {
  // "/dev/stdout" has no extension to go by, so the kind comes from OutputKind; a named file is
  // stored through the overload that takes no kind.
  if (request.output == kStandardStream)
    StorePictureFile(result, "/dev/stdout", OutputKind(request), request.store, progress);
  else
    StorePictureFile(result, request.output, request.store, progress);
}

std::string ExpandPictureFile(const ExpandRequest& request, BatchStopwatch& stopwatch,
                              const WorkProgress& store_progress) {
  // Checked before anything is read, so a clash costs no decoding.
  CheckOutputIsNotInput(request);
  if (StreamsTo(request)) {
    StreamedEnlargement streamed =
        EnlargeInBands(request, stopwatch, BandSizesFor(OutputKind(request)));
    // Committed here at once, whereas ExpandManyFiles runs the commit beside the next files.
    streamed.store->Commit();
    return streamed.time_text;
  }
  const Enlargement enlargement = EnlargeWholePicture(request, stopwatch);
  StoreResult(enlargement.result, request, store_progress);
  return enlargement.time_text;
}
