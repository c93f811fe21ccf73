#pragma once

// Runs a program as a user runs it from a shell and keeps what it printed and its exit code.
#include <string>
#include <utility>
#include <vector>

namespace tooltest {

struct ProgramRun {
  int exitCode = -1; // -1: it did not end by itself within the time allowed
  std::string out;   // stdout, with Windows' CR LF line ends turned into LF
  std::string err;

  // The lines of stdout.
  std::vector<std::string> outLines() const;
};

// `environment` adds NAME=VALUE pairs to this process's environment for the program.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      int timeoutSeconds = 120);

} // namespace tooltest
