#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What the progress line wrote, read back after `write` ran.
template <class Write>
std::string Written(bool shown, Write write) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  {
    ProgressLine line(stream, shown, 3);
    write(line);
  }
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(ProgressLine, OnATerminalCountsUpAndIsErasedAtTheEnd) {
  const std::string text = Written(true, [](ProgressLine& line) {
    line.Show(0);
    line.Show(1);
    line.Remove();
    line.Show(3);
  });
  EXPECT_EQ(text,
            "\r\033[Kbitmap-expand: 0 of 3 files\r\033[Kbitmap-expand: 1 of 3 files\r\033[K"
            "\r\033[Kbitmap-expand: 3 of 3 files\r\033[K");
}

TEST(ProgressLine, ElsewhereWritesNothing) {
  EXPECT_EQ(Written(false, [](ProgressLine& line) { line.Show(2); }), "");
}

// A store's line appears once it has run half a second, shows whole percents as they change,
// and is erased at the end.
TEST(StoreProgressLine, OnATerminalShowsPercentsAfterHalfASecondAndIsErasedAtTheEnd) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  auto now = std::chrono::steady_clock::time_point{};
  {
    StoreProgressLine line(stream, true, [&now] { return now; });
    const WorkProgress report = line.Report();
    report(0.0);
    now += std::chrono::milliseconds(400);
    report(0.3);  // too soon
    now += std::chrono::milliseconds(200);
    report(0.4);
    report(0.404);  // the same percent
    report(1.0);
  }
  std::fclose(stream);
  EXPECT_EQ(std::string(buffer, size),
            "\r\033[Kbitmap-expand: storing: 40 %\r\033[Kbitmap-expand: storing: 100 %\r\033[K");
  std::free(buffer);
}

TEST(StoreProgressLine, ElsewhereGivesNoReport) {
  StoreProgressLine line(stdout, false);
  EXPECT_FALSE(line.Report());
}

}  // namespace
