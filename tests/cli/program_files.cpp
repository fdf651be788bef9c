/*
 * Checks the text with one cursor shared by the digit counter: an optional leading minus, digits,
 * a full stop or comma, then one to four digits that end the text; "-12,5" passes and "3." fails.
 */
#include "program_files.h"

bool IsTimeText(const std::string& text) {
  std::size_t at = text.rfind('-', 0) == 0 ? 1 : 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at - start;
  };
  if (digits() == 0 || at == text.size() || (text[at] != '.' && text[at] != ','))
    return false;
  ++at;
  const std::size_t decimals = digits();
  return decimals >= 1 && decimals <= 4 && at == text.size();
}
