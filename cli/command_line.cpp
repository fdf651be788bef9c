#include "cli/command_line.h"

#include <charconv>
#include <optional>

namespace {

CommandLine UsageError(const std::string& what) {
  CommandLine line;
  line.kind = CommandLine::Kind::UsageError;
  line.usage_error = what;
  return line;
}

// A whole decimal number from 1 to 1,000,000, or nothing.
std::optional<int> RepeatCount(const std::string& text) {
  int count = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, count);
  if (error != std::errc() || stop != end || count < 1 || count > 1'000'000)
    return std::nullopt;
  return count;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> files;
  bool options_ended = false;
  bool has_output_dir = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      line.kind = CommandLine::Kind::Help;
      return line;
    }
    // --name VALUE or --name=VALUE for the options that take a value.
    std::string name = argument;
    std::optional<std::string> value;
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name != "--factor" && name != "--repeat" && name != "--output-dir")
      return UsageError("unknown option " + argument);
    if (!value) {
      if (i + 1 == arguments.size())
        return UsageError(name + " needs a value");
      value = arguments[++i];
    }
    if (name == "--factor") {
      if (*value != "2" && *value != "3")
        return UsageError("the factor must be 2 or 3");
      line.request.factor = *value == "2" ? 2 : 3;
    } else if (name == "--repeat") {
      const std::optional<int> count = RepeatCount(*value);
      if (!count)
        return UsageError("the repeat count must be a whole number from 1 to 1000000");
      line.request.repeat = *count;
    } else {
      if (value->empty())
        return UsageError("--output-dir needs a folder");
      line.output_dir = *value;
      has_output_dir = true;
    }
  }
  if (has_output_dir) {
    if (files.empty())
      return UsageError("give at least one INPUT with --output-dir");
    line.kind = CommandLine::Kind::ExpandMany;
    line.inputs = std::move(files);
    return line;
  }
  if (files.size() != 2)
    return UsageError("give one INPUT and one OUTPUT file, or --output-dir DIR");
  line.kind = CommandLine::Kind::Expand;
  line.request.input = files[0];
  line.request.output = files[1];
  return line;
}

std::string UsageText() {
  return "usage: bitmap-expand [--factor 2|3] [--repeat N] INPUT OUTPUT\n"
         "       bitmap-expand [--factor 2|3] [--repeat N] --output-dir DIR INPUT...\n"
         "       bitmap-expand --help\n";
}

std::string HelpText() {
  return UsageText() +
         "Enlarges the picture INPUT (.bmp, .jpg, .jpeg, .jpe or .png) two-fold (the default)\n"
         "or three-fold, stores the result as OUTPUT (an 8-bit RGB PNG file for a name ending\n"
         "in .png, else a 32-bit BMP file) and prints the enlargement's time in microseconds.\n"
         "With --output-dir, enlarges each INPUT into DIR/NAME.bmp (NAME: the input's file\n"
         "name without its extension) and prints one line per file: the time, a tab, the\n"
         "input's path. A file that fails gets one error line and the others go on.\n"
         "With --repeat N, enlarges N times and prints the best time, a space, the median.\n"
         "Exit status: 0 done, 1 a file or the output failed, 2 a usage error.\n";
}
