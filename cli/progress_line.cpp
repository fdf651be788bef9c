/*
 * Two terminal status lines that redraw themselves in place. Each draw starts with the erase
 * sequence, so a new line replaces the old one. Each class tracks whether anything is on screen,
 * so Remove and the destructor erase only what was drawn.
 */
#include "cli/progress_line.h"

#include <utility>

namespace {

// Back to the line's start, then erase to its end (ECMA-48 "erase in line").
constexpr const char* kEraseLine = "\r\033[K";

// Work shorter than this shows no progress, as in the window.
constexpr std::chrono::milliseconds kQuietWork{500};

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, bool shown, int total)
    : terminal_(terminal), shown_(shown), total_(total) {}

ProgressLine::~ProgressLine() {
  Remove();
}

void ProgressLine::Show(int done) {
  if (!shown_)
    return;
  // Erasing first means a shorter text never leaves characters of a longer one behind.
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

StoreProgressLine::StoreProgressLine(std::FILE* terminal, bool shown, Clock clock)
    : terminal_(terminal), shown_(shown), clock_(std::move(clock)) {}

StoreProgressLine::~StoreProgressLine() {
  Remove();
}

WorkProgress StoreProgressLine::Report() {
  if (!shown_)
    return {};
  // The callback captures this, so it must not run after the line is destroyed.
  return [this](double done) { Show(done); };
}

void StoreProgressLine::Show(double done) {
  const auto now = clock_();
  // The quiet half second counts from the store's first report, not from construction.
  if (!first_report_)
    first_report_ = now;
  // `done` is a fraction: 0.4 gives 40. A repeated percentage is skipped, so the line redraws only
  // when the whole percent changes.
  const int percent = static_cast<int>(done * 100);
  if (now - *first_report_ < kQuietWork || percent == percent_shown_)
    return;
  std::fprintf(terminal_, "%sbitmap-expand: storing: %d %%", kEraseLine, percent);
  std::fflush(terminal_);
  percent_shown_ = percent;
}

void StoreProgressLine::Remove() {
  // A percent_shown_ of -1 means nothing is drawn; it doubles as the visibility flag.
  if (percent_shown_ < 0)
    return;
  std::fputs(kEraseLine, terminal_);
  std::fflush(terminal_);
  percent_shown_ = -1;
}
