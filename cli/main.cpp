// bitmap-expand: enlarges BMP, JPEG, PNG or WebP pictures two-fold or three-fold into the
// format the output's name says, with the window's own readers, engine, stopwatch and writers.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/error_text.h"
#include "cli/escaped_name.h"
#include "cli/expand_many_files.h"
#include "cli/expand_picture_file.h"
#include "cli/progress_line.h"
#include "cli/same_file.h"
#include "cli/standard_output.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/pass_threads.h"
#include "platform/runtime/parallel_pieces.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Every message on one line, the names in it escaped: a name may hold any byte.
int ReportError(const std::string& text) {
  std::fprintf(stderr, "bitmap-expand: %s\n", EscapedName(text).c_str());
  return kFailed;
}

// The time line goes to standard error when standard output holds the picture: "-", or a
// name of the same file (/dev/stdout, or the file standard output was sent to).
bool PictureGoesToStandardOutput(const std::string& output) {
  if (output == kStandardStream)
    return true;
  const std::optional<FileIdentity> standard_output = IdentityOfDescriptor(STDOUT_FILENO);
  return standard_output && standard_output == IdentityOf(StoredFileName(output));
}

int Run(const CommandLine& line) {
  switch (line.kind) {
    case CommandLine::Kind::Help:
      WriteStandardOutput(HelpText());
      return kDone;
    case CommandLine::Kind::Version:
      WriteStandardOutput(VersionText());
      return kDone;
    case CommandLine::Kind::UsageError:
      std::fprintf(stderr, "bitmap-expand: %s\n%s", EscapedName(line.usage_error).c_str(),
                   UsageText().c_str());
      return kUsageError;
    case CommandLine::Kind::Expand: {
      // Asked before the store, which may put a new file in the old one's place.
      const bool time_to_error = PictureGoesToStandardOutput(line.request.output);
      BatchStopwatch stopwatch;
      std::string time_text;
      StoreProgressLine storing(stderr, isatty(STDERR_FILENO) == 1);
      try {
        time_text = ExpandPictureFile(line.request, stopwatch, storing.Report());
      } catch (...) {
        storing.Remove();
        return ReportError(ErrorText(std::current_exception(), line.request.input));
      }
      storing.Remove();
      if (time_to_error) {
        std::fprintf(stderr, "%s\n", time_text.c_str());
        return kDone;
      }
      WriteStandardOutput(time_text + "\n");
      return kDone;
    }
    case CommandLine::Kind::ExpandMany: {
      std::error_code error;
      if (!std::filesystem::exists(line.output_dir, error))
        return ReportError(line.output_dir + ": no such folder");
      if (!std::filesystem::is_directory(line.output_dir, error))
        return ReportError(line.output_dir + ": not a folder");
      BatchStopwatch stopwatch;
      return ExpandManyFiles(line, stopwatch) ? kDone : kFailed;
    }
  }
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  if (const auto error = KernelSetVariableError()) {
    std::fprintf(stderr, "bitmap-expand: %s\n", EscapedName(*error).c_str());
    return kUsageError;
  }
  std::setlocale(LC_NUMERIC, "");  // the time text's decimal separator
  StartPassThreads();
  // The codecs' parallel work runs on the same threads.
  InstallPieceRunner(RunOnAllPassThreads, PassThreadCount());

  try {
    return Run(ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const StandardOutputError& error) {
    return ReportError(error.what());
  }
}
