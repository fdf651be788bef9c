#pragma once
// One batch enlargement: the window's load, "GO" and store, one after the other.

#include <string>

#include "cli/command_line.h"
#include "platform/core/exception.h"

// An INPUT named neither ".bmp" nor ".jpg": "unsupported file type: INPUT", shown as it is.
class UnsupportedFileTypeError : public Exception {
 public:
  explicit UnsupportedFileTypeError(const std::string& input)
      : Exception("unsupported file type: " + input) {}
};

// Reads request.input as the window's load does, enlarges it by request.factor timed as
// "GO" times it, writes request.output as the window's store does and returns the elapsed
// time text. Any error is an exception with the user's message; OUTPUT is then left as
// it was.
std::string ExpandPictureFile(const ExpandRequest& request);
