#include "cli/progress_line.h"

#include <gtest/gtest.h>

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

}  // namespace
