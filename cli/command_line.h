#pragma once
// The batch tool's command line:
//   bitmap-expand [--factor 2|3] [--repeat N] [--format F] [--quality N] INPUT OUTPUT
//   bitmap-expand [--factor 2|3] [--repeat N] [--format F] [--quality N] --output-dir DIR
//                 INPUT...
//   bitmap-expand --help | --version
// "-" as INPUT is standard input, as OUTPUT standard output.

#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"

// The name that stands for standard input as INPUT and standard output as OUTPUT.
inline const std::string kStandardStream = "-";
// What a factor other than 2 or 3 is told.
inline constexpr const char* kFactorRule = "the factor must be 2 or 3";

struct ExpandRequest {
  int factor = 2;
  int repeat = 0;  // --repeat N: enlarge N times and report the best and the median; 0: once
  std::string input;
  std::string output;
  // --format: the form of standard output and of --output-dir's files; a named OUTPUT's
  // extension decides its own. Without it, --output-dir's files are BMP and standard output
  // takes the form its file's name says (StandardOutputKind).
  std::optional<PictureFileKind> format;
  StoreOptions store;  // --quality
};

struct CommandLine {
  enum class Kind { Expand, ExpandMany, Help, Version, UsageError } kind = Kind::UsageError;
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

// "bitmap-expand VERSION": shown by --version.
std::string VersionText();
