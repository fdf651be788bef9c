#pragma once
// The batch tool's command line:
//   bitmap-expand [--factor 2|3] [--repeat N] INPUT OUTPUT
//   bitmap-expand [--factor 2|3] [--repeat N] --output-dir DIR INPUT...
//   bitmap-expand --help

#include <string>
#include <vector>

struct ExpandRequest {
  int factor = 2;
  int repeat = 0;  // --repeat N: enlarge N times and report the best and the median; 0: once
  std::string input;
  std::string output;
};

struct CommandLine {
  enum class Kind { Expand, ExpandMany, Help, UsageError } kind = Kind::UsageError;
  ExpandRequest request;            // for Expand; for ExpandMany its factor and repeat
  std::string output_dir;           // for ExpandMany
  std::vector<std::string> inputs;  // for ExpandMany, in the order given
  std::string usage_error;          // for UsageError: what is wrong, in a few words
};

// `arguments` without the program's name. "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage lines, each ending in a line feed: shown after a usage error.
std::string UsageText();

// The usage lines and what the tool does: shown by --help.
std::string HelpText();
