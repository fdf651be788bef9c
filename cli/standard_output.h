#pragma once
// Standard output written a line at a time, each line flushed at once, so that a consumer
// (a pipe, GNU parallel) sees every file's line as it is done and a failed write is noticed
// at the line that failed.

#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"

// "cannot write standard output: " and the system's reason.
class StandardOutputError : public Exception {
  using Exception::Exception;
};

// Writes `text` and flushes it; StandardOutputError when not all of it reaches the output.
void WriteStandardOutput(const std::string& text);

// The form "-" as OUTPUT takes without --format: the one the name of the file standard
// output goes to says (> big.png: PNG), BMP for any other (a pipe, a name without a known
// extension).
PictureFileKind StandardOutputKind();
