// Running whole quorvin-cli command lines, in process and as a program.
#pragma once

#include <string>
#include <vector>

struct TCliRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Through RunCli, with standard error taken for a log (no terminal).
TCliRun RunInProcess(const std::vector<std::string>& arguments);

// The built program itself, as a script would start it.
TCliRun RunProgram(const std::vector<std::string>& arguments);

// The path of a committed test file, as an argument.
std::string Data(const std::string& name);
