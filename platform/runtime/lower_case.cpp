/*
 * Lowers ASCII capitals by byte arithmetic, so the bytes of multibyte UTF-8 characters never
 * change.
 */
#include "platform/runtime/lower_case.h"

std::string LowerCase(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}
