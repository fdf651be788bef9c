// Names printed on one line each whatever they hold, escaped as ls -b escapes them.
#include "cli/escaped_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(EscapedName, ControlCharactersAndBackslashesAreEscapedTheRestKept) {
  const std::pair<std::string, std::string> names[] = {
      {"photos/beach.jpg", "photos/beach.jpg"},
      {"a b ä.png", "a b ä.png"},
      {"a\tb.bmp", "a\\tb.bmp"},
      {"x\r\n0.0\tfake.png", "x\\r\\n0.0\\tfake.png"},
      {"c\\d.bmp", "c\\\\d.bmp"},
      {std::string("nul\0.bmp", 8), "nul\\000.bmp"},
      {"bell\a\x1B[2J\x7F", "bell\\007\\033[2J\\177"},
  };
  for (const auto& [name, printed] : names)
    EXPECT_EQ(EscapedName(name), printed);
}

}  // namespace
