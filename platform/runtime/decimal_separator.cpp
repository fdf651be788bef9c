/*
 * Returns the C locale's decimal point, or "." when localeconv gives no pointer or an empty
 * string.
 */
#include "platform/runtime/decimal_separator.h"

#include <clocale>

std::string DecimalSeparator() {
  const std::lconv* conventions = std::localeconv();
  if (conventions == nullptr || conventions->decimal_point == nullptr ||
      conventions->decimal_point[0] == '\0')
    return ".";
  return conventions->decimal_point;
}
