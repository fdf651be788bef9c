#pragma once
// Long work's progress in a label (the window's status line): nothing for the first half
// second, then "storing: 40 %" at most every 50 ms, each time with the windows repainted at
// once. No events are handled meanwhile, so no button, key, drop or paste can start another
// command while the work runs. Finish (or the end of the guard) gives the label its text back.

#include <chrono>
#include <functional>
#include <string>

#include "platform/core/work_progress.h"

class TLabel;

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `action` names the work in the label, as "storing".
  ProgressLine(TLabel* line, std::string action);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // How far the work has come, 0 to 1.
  void Report(double done) noexcept;
  // Report as a WorkProgress for the codecs.
  WorkProgress Reporter();
  // The label's own text back; nothing is shown after this.
  void Finish();

  // For tests: the time the guards read (the steady clock when empty).
  static void SetClock(Clock clock);

 private:
  TLabel* line_;
  std::string action_;
  std::string kept_caption_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_shown_;
  bool shown_ = false;
  bool finished_ = false;
};
