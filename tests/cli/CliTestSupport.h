// Running whole quorvin-cli command lines, in process and as a program.
#pragma once

#include "TestSupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct TCliRun {
  int Status = -1;  // the exit status; -1 when a signal ended the program
  std::string Out;
  std::string Err;
  int Signal = 0;   // the signal that ended the program; 0 when it exited
};

// Through RunCli, with standard error taken for a log (no terminal).
TCliRun RunInProcess(const std::vector<std::string>& arguments);

// The built program itself, as a script would start it.
TCliRun RunProgram(const std::vector<std::string>& arguments);

// The built program started in the background, with its output in files
// of a folder of its own.
class TRunningProgram {
public:
  explicit TRunningProgram(const std::vector<std::string>& arguments);
  ~TRunningProgram();
  TRunningProgram(const TRunningProgram&) = delete;
  TRunningProgram& operator=(const TRunningProgram&) = delete;

  pid_t Pid() const { return FPid; }
  // What it has written to standard error so far.
  std::string ErrSoFar() const;
  // Waits for the program to end.
  TCliRun Finish();

private:
  TScratchFolder FFolder;
  pid_t FPid = -1;
};

// The path of a committed test file, as an argument.
std::string Data(const std::string& name);
