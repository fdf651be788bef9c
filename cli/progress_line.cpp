#include "cli/progress_line.h"

namespace {

// Back to the line's start, then erase to its end (ECMA-48 "erase in line").
constexpr const char* kEraseLine = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, bool shown, int total)
    : terminal_(terminal), shown_(shown), total_(total) {}

ProgressLine::~ProgressLine() {
  Remove();
}

void ProgressLine::Show(int done) {
  if (!shown_)
    return;
  std::fprintf(terminal_, "%sbitmap-expand: %d of %d files", kEraseLine, done, total_);
  std::fflush(terminal_);
  visible_ = true;
}

void ProgressLine::Remove() {
  if (!visible_)
    return;
  std::fputs(kEraseLine, terminal_);
  std::fflush(terminal_);
  visible_ = false;
}
