#pragma once
// A name printed on one line whatever it holds, as `ls -b` escapes it: a tab, a line feed or
// a carriage return as \t, \n or \r, a backslash as \\, every other control character as a
// backslash and three octal digits, and so are each byte of a C1 control character (U+0080 to
// U+009F) and every byte that is not part of well-formed UTF-8. Nothing else changes, so
// ordinary names print as they are. Every message the batch tool prints goes through it.

#include <string>

std::string EscapedName(const std::string& name);
