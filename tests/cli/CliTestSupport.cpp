#include "CliTestSupport.h"

#include "Cli.h"
#include "TestSupport.h"

#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace {

std::string Quoted(const std::string& argument)
{
  std::string quoted = "'";
  for (char c : argument)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Text(const std::filesystem::path& path)
{
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

TCliRun RunInProcess(const std::vector<std::string>& arguments)
{
  std::ostringstream out;
  std::ostringstream err;
  TCliRun run;
  run.Status = RunCli(arguments, out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

TCliRun RunProgram(const std::vector<std::string>& arguments)
{
  TScratchFolder folder;
  std::string command = Quoted(QUORVIN_CLI);
  for (const std::string& argument : arguments)
    command += " " + Quoted(argument);
  command += " >" + Quoted((folder / "out").string()) + " 2>" + Quoted((folder / "err").string());
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status))
    throw std::runtime_error("quorvin-cli did not exit normally: " + command);
  return {WEXITSTATUS(status), Text(folder / "out"), Text(folder / "err")};
}

std::string Data(const std::string& name)
{
  return TestData(name).string();
}
