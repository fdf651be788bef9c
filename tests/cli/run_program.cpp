#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Output goes to files rather than pipes, so that neither stream can block the other.
std::string TemporaryFile() {
  char name[] = "/tmp/bitmap-expand-run-XXXXXX";
  const int descriptor = mkstemp(name);
  if (descriptor < 0)
    throw std::runtime_error("mkstemp failed");
  close(descriptor);
  return name;
}

std::string ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string out_path = TemporaryFile();
  const std::string err_path = TemporaryFile();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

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
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.exit_status = WEXITSTATUS(status);
  run.standard_output = ContentOf(out_path);
  run.standard_error = ContentOf(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return run;
}
