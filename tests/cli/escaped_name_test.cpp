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
      // C1 controls, encoded (U+009B, the terminal's CSI) or as a lone byte, and other
      // bytes of no well-formed UTF-8: stray, overlong, surrogate, cut.
      {"csi\xC2\x9B"
       "2J\xC2\xA0",
       "csi\\302\\2332J\xC2\xA0"},
      {"lone\x9B\x80\xFF", "lone\\233\\200\\377"},
      {"overlong\xC0\xAF\xE0\x80\xAF", "overlong\\300\\257\\340\\200\\257"},
      {"surrogate\xED\xA0\x80", "surrogate\\355\\240\\200"},
      {"cut\xE2\x82", "cut\\342\\202"},
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
  };
  for (const auto& [name, printed] : names)
    EXPECT_EQ(EscapedName(name), printed);
}

}  // namespace
