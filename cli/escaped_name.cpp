#include "cli/escaped_name.h"

#include <cstddef>
#include <cstdint>

namespace {

void AppendOctal(std::string& escaped, unsigned char byte) {
  escaped += '\\';
  escaped += static_cast<char>('0' + (byte >> 6));
  escaped += static_cast<char>('0' + (byte >> 3 & 7));
  escaped += static_cast<char>('0' + (byte & 7));
}

// The length of the well-formed UTF-8 sequence at `text` (of `size` bytes), 0 where none
// begins there: a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut.
std::size_t SequenceLength(const unsigned char* text, std::size_t size) {
  const unsigned char lead = text[0];
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (size < length || text[1] < low || text[1] > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (text[i] < 0x80 || text[i] > 0xBF)
      return 0;
  }
  return length;
}

}  // namespace

std::string EscapedName(const std::string& name) {
  std::string escaped;
  escaped.reserve(name.size());
  const auto* text = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char byte = text[i];
    if (byte >= 0x80) {
      const std::size_t length = SequenceLength(text + i, name.size() - i);
      // C1 controls (U+0080 to U+009F: C2 80 to C2 9F) act on a terminal as C0 ones do.
      const bool control = length == 2 && byte == 0xC2 && text[i + 1] <= 0x9F;
      if (length == 0 || control) {
        for (std::size_t j = 0; j < (length == 0 ? 1 : length); ++j)
          AppendOctal(escaped, text[i + j]);
        i += length == 0 ? 1 : length;
      } else {
        escaped.append(name, i, length);
        i += length;
      }
      continue;
    }
    ++i;
    switch (byte) {
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F)
          AppendOctal(escaped, byte);
        else
          escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}
