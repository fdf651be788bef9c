#include "cli/escaped_name.h"

std::string EscapedName(const std::string& name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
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
        if (byte < 0x20 || byte == 0x7F) {
          escaped += '\\';
          escaped += static_cast<char>('0' + (byte >> 6));
          escaped += static_cast<char>('0' + (byte >> 3 & 7));
          escaped += static_cast<char>('0' + (byte & 7));
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}
