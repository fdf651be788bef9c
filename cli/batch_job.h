#pragma once
// What both paths of one batch enlargement share, the whole picture and the bands: the tool's
// own errors, the process's stopwatch, the output's form and the reading of the source.

#include <memory>
#include <string>

#include "cli/command_line.h"
#include "platform/bitmap/bitmap.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/core/exception.h"

class Tqox7Timer;

// An error of the tool's own, whose text is shown as it is (without the window's full stop).
class BatchToolError : public Exception {
  using Exception::Exception;
};

// An INPUT of no kind read here: "unsupported file type: INPUT (...)", naming the ones read.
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
