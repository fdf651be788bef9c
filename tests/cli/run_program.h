#pragma once
// Runs a program to its end and collects what it printed and how it ended.

#include <string>
#include <vector>

struct ProgramRun {
  int exit_status = -1;  // -1: did not exit normally
  std::string standard_output;
  std::string standard_error;
  long peak_kilobytes = 0;  // the child's peak resident memory
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// The same with standard output going to `output_file` (such as /dev/full); nothing is
// collected from it.
ProgramRun RunProgramWritingTo(const std::string& output_file, const std::string& program,
                               const std::vector<std::string>& arguments);
