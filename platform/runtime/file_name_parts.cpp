/*
 * Splits file names at the last '/'. An extension is taken from the last full stop only when no
 * '/' follows it.
 */
#include "platform/runtime/file_name_parts.h"

std::string ExtractFileExt(const std::string& file_name) {
  // Searching for both characters finds whichever comes last, so "a.b/c" stops at '/' and has no
  // extension.
  const std::size_t dot = file_name.find_last_of("./");
  if (dot == std::string::npos || file_name[dot] != '.')
    return "";
  return file_name.substr(dot);
}

std::string ExtractFileName(const std::string& file_name) {
  const std::size_t separator = file_name.rfind('/');
  return separator == std::string::npos ? file_name : file_name.substr(separator + 1);
}

std::string ExtractFilePath(const std::string& file_name) {
  const std::size_t separator = file_name.rfind('/');
  return separator == std::string::npos ? std::string() : file_name.substr(0, separator + 1);
}
