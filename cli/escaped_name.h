#pragma once
// A name printed on one line whatever it holds, as `ls -b` escapes it: a tab, a line feed or
// a carriage return as \t, \n or \r, a backslash as \\, every other control character as a
// backslash and three octal digits. Nothing else changes, so ordinary names print as they are.

#include <string>

std::string EscapedName(const std::string& name);
