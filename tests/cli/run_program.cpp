/*
 * Starts a program in a forked child whose standard output and error go to files, waits for it,
 * and returns its exit status, peak memory and the text it wrote. RunProgram is
 * RunProgramWritingTo plus reading back its own output file.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/scratch_folder.h"

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // Output goes to files rather than pipes, so that neither stream can block the other.
  const ScratchFolder captured;
  const std::string out_path = captured.WriteText("standard-output", "");
  ProgramRun run = RunProgramWritingTo(out_path, program, arguments);
  run.standard_output = ReadFileText(out_path);
  return run;
}

ProgramRun RunProgramWritingTo(const std::string& out_path, const std::string& program,
                               const std::vector<std::string>& arguments) {
  const ScratchFolder captured;
  // Made empty here because the child opens it without O_CREAT.
  const std::string err_path = captured.WriteText("standard-error", "");
  std::vector<char*> argv;
  // execv takes non-const pointers; the strings outlive the call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Flushing every stdio stream first keeps buffered parent output from being written twice by the
  // child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  struct rusage usage {};
  // If fork or the wait fails, exit_status stays -1 and peak_kilobytes stays 0; a child killed by
  // a signal keeps -1 but still reports its peak.
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    if (WIFEXITED(status))
      run.exit_status = WEXITSTATUS(status);
    run.peak_kilobytes = usage.ru_maxrss;
  }
  run.standard_error = ReadFileText(err_path);
  return run;
}
