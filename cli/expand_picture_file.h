#pragma once
// One batch enlargement: the window's load, "GO" and store, one after the other.

#include <memory>
#include <string>

#include "cli/command_line.h"
#include "platform/bitmap/bitmap.h"
#include "platform/core/exception.h"

class Tqox7Timer;

// An error of the tool's own, whose text is shown as it is (without the window's full stop).
class BatchToolError : public Exception {
  using Exception::Exception;
};

// An INPUT named neither ".bmp", ".jpg", ".jpeg", ".jpe" nor ".png": "unsupported file type:
// INPUT".
class UnsupportedFileTypeError : public BatchToolError {
 public:
  explicit UnsupportedFileTypeError(const std::string& input)
      : BatchToolError("unsupported file type: " + input) {}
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

// Reads request.input as the window's load does, enlarges it by request.factor timed as
// "GO" times it (request.repeat times when asked), writes request.output as the window's
// store does (band by band where the output's form allows, see StreamPictureFile) and
// returns the time text: the stopwatch's elapsed text, or with a repeat the
// best and the median time separated by a space. Any error is an exception with the user's
// message; OUTPUT is then left as it was.
std::string ExpandPictureFile(const ExpandRequest& request, BatchStopwatch& stopwatch);
