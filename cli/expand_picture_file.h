#pragma once
// One batch enlargement: the window's load, "GO" and store, one after the other.

#include <memory>
#include <string>

#include "cli/command_line.h"
#include "platform/bitmap/bitmap.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/core/exception.h"
#include "platform/core/work_progress.h"

class Tqox7Timer;

// An error of the tool's own, whose text is shown as it is (without the window's full stop).
class BatchToolError : public Exception {
  using Exception::Exception;
};

// An INPUT named neither ".bmp", ".jpg", ".jpeg", ".jpe", ".png" nor ".webp":
// "unsupported file type: INPUT (...)", naming the ones read.
class UnsupportedFileTypeError : public BatchToolError {
 public:
  explicit UnsupportedFileTypeError(const std::string& input)
      : BatchToolError("unsupported file type: " + input + " (reads " + PictureFileNames() + ")") {}
};

// The process's one stopwatch, made when first needed: at the counter's rate as the kernel
// gives it, or calibrated where it gives none; a run whose inputs all fail to load never
// pays that half second, and many files pay it once.
class BatchStopwatch {
 public:
  BatchStopwatch();
  ~BatchStopwatch();
  Tqox7Timer& Timer();

 private:
  std::unique_ptr<Tqox7Timer> timer_;
};

struct Enlargement {
  TBitmap result;
  std::string time_text;
};

// The steps of the whole-picture path before the store: the picture and its result held whole.
Enlargement EnlargePictureFile(const ExpandRequest& request, BatchStopwatch& stopwatch);

// Reads request.input ("-": standard input, by its first bytes) into `source`, refusing from
// its header a picture the engine cannot enlarge or whose enlargement an `output_kind` file
// could not hold; the pixel budget keeps room for the result of `result_factor` beside it
// (0: none, for a result held a band at a time).
void LoadBatchSource(TBitmap& source, const ExpandRequest& request, PictureFileKind output_kind,
                     int result_factor);
// The limits LoadBatchSource reads the picture with.
LoadLimits BatchLoadLimits(const ExpandRequest& request, PictureFileKind output_kind,
                           int result_factor);

// The form request.output is stored in: for standard output --format, else the form the
// name of standard output's file says (StandardOutputKind); else by its name;
// EFCreateError naming the formats for a name of another extension.
PictureFileKind OutputKind(const ExpandRequest& request);

// Refuses, before any work, an OUTPUT (as the store names it) that is the INPUT file itself
// through any name, symbolic link or hard link; standard input or output that is the same
// regular file as the other end; and a terminal as standard output for "-".
void CheckOutputIsNotInput(const ExpandRequest& request);

// Stores the result as request.output says: standard output for "-"; tells `progress` how far
// the store has come.
void StoreResult(const TBitmap& result, const ExpandRequest& request,
                 const WorkProgress& progress = {});

// Reads request.input ("-": standard input, by its first bytes) as the window's load does, enlarges
// it by request.factor timed as "GO" times it (request.repeat times when asked), writes
// request.output as the window's store does and returns the time text: the stopwatch's elapsed
// text, or with a repeat the best and the median time separated by a space. Any error is an
// exception with the user's message; OUTPUT is then left as it was. A BMP, PNG or JPEG file is
// written band by band (StreamPictureFile), with a few bands of the result held at a time;
// another (WebP, standard output) from the whole result, telling `store_progress` how far.
std::string ExpandPictureFile(const ExpandRequest& request, BatchStopwatch& stopwatch,
                              const WorkProgress& store_progress = {});
