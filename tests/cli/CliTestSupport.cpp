/*
 * Runs quorvin-cli for the tests in three ways: RunCli in this process with string streams, the
 * built program through the shell, and a spawned child that runs until Finish waits for it. The
 * last two send standard output and error to files named out and err in a scratch folder and read
 * them back as text.
 */
#include "CliTestSupport.h"

#include "Cli.h"
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace {

// Wraps in single quotes and turns each quote into '\'' (close, escaped quote, reopen), so it's
// becomes 'it'\''s' and the shell passes each argument unchanged.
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
  // -1 means the shell could not be started, and a death by signal is not an exit, so RunProgram
  // reports only exit statuses.
  if (status == -1 || !WIFEXITED(status))
    throw std::runtime_error("quorvin-cli did not exit normally: " + command);
  return {WEXITSTATUS(status), Text(folder / "out"), Text(folder / "err")};
}

TRunningProgram::TRunningProgram(const std::vector<std::string>& arguments)
{
  std::vector<std::string> words = {QUORVIN_CLI};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must stay alive until posix_spawn returns.
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (FFolder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (FFolder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int failed = posix_spawn(&FPid, QUORVIN_CLI, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw std::runtime_error("cannot start quorvin-cli");
}

TRunningProgram::~TRunningProgram()
{
  // A child never finished is killed and reaped here, so no child outlives its test.
  if (FPid > 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }
}

std::string TRunningProgram::ErrSoFar() const
{
  return Text(FFolder / "err");
}

TCliRun TRunningProgram::Finish()
{
  int status = 0;
  // A wait cut short by a signal is retried; any other error throws.
  while (::waitpid(FPid, &status, 0) < 0)
    if (errno != EINTR)
      throw std::runtime_error("cannot wait for quorvin-cli");
  // -1 keeps the destructor from killing or waiting again.
  FPid = -1;
  TCliRun run;
  // Status is -1 and Signal holds the number when a signal ended the child.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.Out = Text(FFolder / "out");
  run.Err = Text(FFolder / "err");
  return run;
}

std::string Data(const std::string& name)
{
  return TestData(name).string();
}
