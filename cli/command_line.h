#pragma once
// The batch tool's command line: bitmap-expand [--factor 2|3] INPUT OUTPUT, or --help.

#include <string>
#include <vector>

struct ExpandRequest {
  int factor = 2;
  std::string input;
  std::string output;
};

struct CommandLine {
  enum class Kind { Expand, Help, UsageError } kind = Kind::UsageError;
  ExpandRequest request;    // for Expand
  std::string usage_error;  // for UsageError: what is wrong, in a few words
};

// `arguments` without the program's name. "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The two usage lines, each ending in a line feed: shown after a usage error.
std::string UsageText();

// The usage lines and what the tool does: shown by --help.
std::string HelpText();
