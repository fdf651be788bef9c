// bitmap-expand: enlarges a BMP or JPEG picture two-fold or three-fold into a 32-bit BMP
// file with the window's own reader, engine, stopwatch and writer.

#include <clocale>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/expand_picture_file.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "platform/core/exception.h"
#include "platform/runtime/message_with_full_stop.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

int ReportError(const std::string& text) {
  std::cerr << "bitmap-expand: " << text << '\n';
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  if (const auto error = KernelSetVariableError()) {
    std::cerr << "bitmap-expand: " << *error << '\n';
    return kUsageError;
  }
  std::setlocale(LC_NUMERIC, "");  // the time text's decimal separator

  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.kind) {
    case CommandLine::Kind::Help:
      std::cout << HelpText();
      return 0;
    case CommandLine::Kind::UsageError:
      std::cerr << "bitmap-expand: " << line.usage_error << '\n' << UsageText();
      return kUsageError;
    case CommandLine::Kind::Expand:
      break;
  }

  try {
    std::cout << ExpandPictureFile(line.request) << '\n';
    return 0;
  } catch (const UnsupportedFileTypeError& error) {
    return ReportError(error.what());  // the tool's own text, without the window's rule
  } catch (const std::bad_alloc&) {
    return ReportError(MessageWithFullStop(EOutOfMemory().what()));
  } catch (const std::exception& error) {
    return ReportError(MessageWithFullStop(error.what()));
  }
}
