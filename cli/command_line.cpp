/*
 * Turns the tool's arguments into a CommandLine of one kind, either help, version, a single
 * expansion, many expansions into a folder, or a usage error carrying its text. The help and usage
 * texts are also built here. The help text takes its lists of formats and extensions from the
 * PictureKinds tables, so it follows them.
 */
#include "cli/command_line.h"

#include <charconv>
#include <optional>

#include "platform/codecs/picture_kinds.h"

namespace {

// Only kind and usage_error are set; every other field keeps its default.
CommandLine UsageError(const std::string& what) {
  CommandLine line;
  line.kind = CommandLine::Kind::UsageError;
  line.usage_error = what;
  return line;
}

// A whole decimal number from 1 to `most`, or nothing.
std::optional<int> WholeNumber(const std::string& text, int most) {
  int count = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no sign, no leading space and no trailing text, so "+5", " 5" and "5x" fail,
  // while "007" gives 7. A value out of int's range, or an empty text, sets error.
  const auto [stop, error] = std::from_chars(text.data(), end, count);
  if (error != std::errc() || stop != end || count < 1 || count > most)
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
    // A lone "-" stands for the standard stream, so it counts as a file and not as an option.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // Help and version end the parse at once: arguments after them are never checked, but an error
    // earlier in the line is returned first.
    if (argument == "--help" || argument == "-h") {
      line.kind = CommandLine::Kind::Help;
      return line;
    }
    if (argument == "--version") {
      line.kind = CommandLine::Kind::Version;
      return line;
    }
    // --name VALUE or --name=VALUE for the options that take a value.
    std::string name = argument;
    std::optional<std::string> value;
    // "--factor=3" is split at the first '='. "--help=x" gets here too and is refused as unknown
    // under its whole text.
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name != "--factor" && name != "--repeat" && name != "--output-dir" && name != "--format" &&
        name != "--quality")
      return UsageError("unknown option " + argument);
    if (!value) {
      if (i + 1 == arguments.size())
        return UsageError(name + " needs a value");
      // The next argument is taken as the value even when it begins with '-', so "--repeat --help"
      // is a bad count and not a help request.
      value = arguments[++i];
    }
    if (name == "--factor") {
      if (*value != "2" && *value != "3")
        return UsageError(kFactorRule);
      // Each option may appear more than once; the last value given is the one kept.
      line.request.factor = *value == "2" ? 2 : 3;
    } else if (name == "--repeat") {
      const std::optional<int> count = WholeNumber(*value, 1'000'000);
      if (!count)
        return UsageError("the repeat count must be a whole number from 1 to 1000000");
      line.request.repeat = *count;
    } else if (name == "--format") {
      const PictureKind* format = PictureKindNamed(*value);
      if (format == nullptr)
        return UsageError("the format must be " + FormatNames(", ", " or "));
      line.request.format = format->kind;
    } else if (name == "--quality") {
      const std::optional<int> quality = WholeNumber(*value, 100);
      if (!quality)
        return UsageError("the quality must be a whole number from 1 to 100");
      line.request.store.quality = *quality;
    } else {
      if (value->empty())
        return UsageError("--output-dir needs a folder");
      line.output_dir = *value;
      has_output_dir = true;
    }
  }
  // With a folder only inputs are kept: request.input and request.output stay empty, and any
  // number of files from one up is accepted.
  if (has_output_dir) {
    if (files.empty())
      return UsageError("give at least one INPUT with --output-dir");
    for (const std::string& input : files) {
      // Standard input has no file name from which to derive DIR/NAME.EXT.
      if (input == kStandardStream)
        return UsageError("- (standard input) needs the form INPUT OUTPUT");
    }
    line.kind = CommandLine::Kind::ExpandMany;
    line.inputs = std::move(files);
    return line;
  }
  // Without --output-dir exactly two files are needed, so one file or three files both get this
  // message.
  if (files.size() != 2)
    return UsageError("give one INPUT and one OUTPUT file, or --output-dir DIR");
  line.kind = CommandLine::Kind::Expand;
  line.request.input = files[0];
  line.request.output = files[1];
  return line;
}

std::string UsageText() {
  return "usage: bitmap-expand [--factor 2|3] [--repeat N] [--format F] [--quality N] INPUT "
         "OUTPUT\n"
         "       bitmap-expand [--factor 2|3] [--repeat N] [--format F] [--quality N]\n"
         "                     --output-dir DIR INPUT...\n"
         "       bitmap-expand --help | --version\n";
}

namespace {

// ".bmp a 32-bit BMP file, .jpg/.jpeg/.jpe JPEG, ...": what each name's store writes.
std::string StoredForms() {
  // A kind's extensions are joined with "/", and the kinds with ", ", in the table's order.
  std::string forms;
  for (const PictureKind& kind : PictureKinds()) {
    std::string extensions;
    for (const std::string& extension : kind.extensions)
      extensions += (extensions.empty() ? "" : "/") + extension;
    forms += (forms.empty() ? "" : ", ") + extensions + " " + kind.stored_form;
  }
  return forms;
}

}  // namespace

std::string HelpText() {
  return UsageText() +
         "Enlarges the picture INPUT two-fold (the default) or three-fold, stores the result\n"
         "as OUTPUT in the format its name says and prints the enlargement's time in\n"
         "microseconds. Transparency is composited over white.\n"
         "INPUT: " +
         PictureFileNames() +
         ".\n"
         "OUTPUT: " +
         StoredForms() +
         ";\n"
         "a name without extension gets " +
         PictureKindOf(PictureFileKind::Bmp).extensions.front() +
         ", any other is refused.\n"
         "An OUTPUT that is INPUT (through any name or link) is refused before any work.\n"
         "- as INPUT reads standard input (the kind by its first bytes); - as OUTPUT writes\n"
         "standard output as it stands (>> appends), in --format, else in the format the\n"
         "name of standard output's file says (> big.png: PNG), else BMP; the time then\n"
         "goes to standard error. A terminal as standard output is refused, and so is a\n"
         "standard input or output that is the file at the other end.\n"
         "With --output-dir, enlarges each INPUT into DIR/NAME.EXT (NAME: the input's file\n"
         "name without its extension, EXT: --format's) and prints one line per file: the\n"
         "time, a tab, the input's path, its control characters escaped as ls -b does\n"
         "(\\t, \\n, \\r, \\\\, others as \\ and three octal digits). A file that\n"
         "fails gets one error line and the others go on.\n"
         "--format " +
         FormatNames("|", "|") + ": the format of - and of --output-dir's files (" +
         PictureKindOf(PictureFileKind::Bmp).format_names.front() +
         ").\n"
         "--quality N (1 to 100): JPEG's quality (90 without it); makes WebP lossy (lossless\n"
         "without it).\n"
         "With --repeat N, enlarges N times and prints the best time, a space, the median.\n"
         "Exit status: 0 done, 1 a file or the output failed, 2 a usage error.\n";
}

std::string VersionText() {
  // BITMAP_EXPANSION_VERSION must expand to a string literal, because it is joined to its
  // neighbours by literal concatenation.
  return "bitmap-expand " BITMAP_EXPANSION_VERSION "\n";
}
