// The main block: floating-point mode, the kernel set, the enlargement's threads, the
// application object, the window, the file named on the command line, the message loop.

#include <functional>
#include <iostream>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/pass_threads.h"
#include "platform/runtime/parallel_pieces.h"
#include "platform/ui/application.h"

int main(int argc, char* argv[]) {
  SetFloatingPointMode();
  if (const auto error = KernelSetVariableError()) {
    std::cerr << "bitmap-expansion: " << *error << '\n';
    return 2;
  }
  StartPassThreads();
  // The codecs' parallel work runs on the same threads.
  InstallPieceRunner(RunOnAllPassThreads, PassThreadCount());
  TApplication application(argc, argv);
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    LoadFileNamedOnCommandLine(argc, argv);
    Application->Run();
  } catch (...) {
    // A window that cannot be built (a failed calibration) ends the program with its error.
    Application->HandleException(std::current_exception());
    return 1;
  }
  return 0;
}
