#pragma once
// How an error's message is shown to the user: with a full stop added when its last
// character sorts after the full stop, so "Stream read error" ends in one and
// "Cannot open file "x"." or "(none)" stay as they are.

#include <string>

std::string MessageWithFullStop(const std::string& message);
