#pragma once
// Lower case of a text, the letters A to Z only.

#include <string>

// Turns A to Z into a to z and leaves every other byte alone (whatever the locale).
std::string LowerCase(const std::string& text);
