#include "app/command_line.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/Unit1.h"

void LoadFileNamedOnCommandLine(int argc, char** argv) {
  if (argc < 2 || !Form1)
    return;
  std::string name = argv[1];
  // The full path, as the open dialog gives it, for the error texts.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  if (!error && !name.empty())
    name = absolute.string();
  Form1->Post([name](TObject*) { Form1->LoadFile(name); });
}
