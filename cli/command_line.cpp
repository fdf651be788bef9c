#include "cli/command_line.h"

namespace {

CommandLine UsageError(const std::string& what) {
  CommandLine line;
  line.kind = CommandLine::Kind::UsageError;
  line.usage_error = what;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> files;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      line.kind = CommandLine::Kind::Help;
      return line;
    } else if (argument == "--factor" || argument.rfind("--factor=", 0) == 0) {
      std::string value;
      if (argument == "--factor") {
        if (i + 1 == arguments.size())
          return UsageError("--factor needs a value, 2 or 3");
        value = arguments[++i];
      } else {
        value = argument.substr(sizeof "--factor=" - 1);
      }
      if (value != "2" && value != "3")
        return UsageError("the factor must be 2 or 3");
      line.request.factor = value == "2" ? 2 : 3;
    } else {
      return UsageError("unknown option " + argument);
    }
  }
  if (files.size() != 2)
    return UsageError("give one INPUT and one OUTPUT file");
  line.kind = CommandLine::Kind::Expand;
  line.request.input = files[0];
  line.request.output = files[1];
  return line;
}

std::string UsageText() {
  return "usage: bitmap-expand [--factor 2|3] INPUT OUTPUT\n"
         "       bitmap-expand --help\n";
}

std::string HelpText() {
  return UsageText() +
         "Enlarges the picture INPUT (.bmp or .jpg) two-fold (the default) or three-fold,\n"
         "stores the result as the 32-bit BMP file OUTPUT and prints the enlargement's time\n"
         "in microseconds.\n";
}
