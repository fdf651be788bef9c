#pragma once
// The line "bitmap-expand: N of M files" that a batch over many files keeps up to date on a
// terminal's standard error, and removes again before any other text and at the end.

#include <cstdio>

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
