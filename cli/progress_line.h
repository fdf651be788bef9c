#pragma once
// The line "bitmap-expand: N of M files" that a batch over many files keeps up to date on a
// terminal's standard error, and removes again before any other text and at the end.

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "platform/core/work_progress.h"

class ProgressLine {
 public:
  // Shows nothing unless `shown` (standard error is a terminal).
  ProgressLine(std::FILE* terminal, bool shown, int total);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  // Removes the line.
  ~ProgressLine();

  // Replaces the line with `done` of the total.
  void Show(int done);
  // Removes the line, leaving the cursor at the start of an empty line.
  void Remove();

 private:
  std::FILE* terminal_;
  bool shown_;
  bool visible_ = false;
  int total_;
};

// The line "bitmap-expand: storing: 40 %" that a store from the whole result (a WebP file)
// keeps up to date on a terminal's standard error once it has run half a second, as the
// window's status line does, and removes again at the end.
class StoreProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Shows nothing unless `shown` (standard error is a terminal); `clock` tells the time.
  StoreProgressLine(std::FILE* terminal, bool shown, Clock clock = std::chrono::steady_clock::now);
  StoreProgressLine(const StoreProgressLine&) = delete;
  StoreProgressLine& operator=(const StoreProgressLine&) = delete;
  // Removes the line.
  ~StoreProgressLine();

  // The store's report: shows how far it has come. Empty unless shown.
  WorkProgress Report();
  // Removes the line, leaving the cursor at the start of an empty line.
  void Remove();

 private:
  void Show(double done);

  std::FILE* terminal_;
  bool shown_;
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> first_report_;
  int percent_shown_ = -1;
};
