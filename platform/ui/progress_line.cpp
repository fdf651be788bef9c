#include "platform/ui/progress_line.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/label.h"

namespace {

// Shorter work passes without a word; longer work is shown often enough to look alive.
constexpr std::chrono::milliseconds kQuietTime{500};
constexpr std::chrono::milliseconds kShowEvery{50};

ProgressLine::Clock& TestClock() {
  static ProgressLine::Clock clock;
  return clock;
}

std::chrono::steady_clock::time_point Now() {
  return TestClock() ? TestClock()() : std::chrono::steady_clock::now();
}

// Paints synchronously: handles no events, so no input reaches the window.
void RepaintWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible())
      window->repaint();
  }
}

}  // namespace

ProgressLine::ProgressLine(TLabel* line, std::string action)
    : line_(line), action_(std::move(action)), kept_caption_(line->Caption()), start_(Now()) {}

ProgressLine::~ProgressLine() {
  try {
    Finish();
  } catch (...) {
    // The label keeps the progress text; the command's own end sets it again.
  }
}

void ProgressLine::Report(double done) noexcept {
  if (finished_)
    return;
  try {
    const auto now = Now();
    if (now - start_ < kQuietTime || (shown_ && now - last_shown_ < kShowEvery))
      return;
    shown_ = true;
    last_shown_ = now;
    const int percent = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100.0));
    line_->SetCaption(action_ + ": " + std::to_string(percent) + " %");
    RepaintWindows();
  } catch (...) {
    // Progress is only shown; the work goes on without it.
  }
}

WorkProgress ProgressLine::Reporter() {
  return [this](double done) { Report(done); };
}

void ProgressLine::Finish() {
  if (finished_)
    return;
  finished_ = true;
  if (shown_)
    line_->SetCaption(kept_caption_);
}

void ProgressLine::SetClock(Clock clock) {
  TestClock() = std::move(clock);
}
