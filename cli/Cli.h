// quorvin-cli: looks at and changes SWF movies from scripts. Kept apart from
// main() so that tests can run whole command lines in process.
#pragma once

#include <ostream>
#include <span>
#include <string>

// Runs one command line, the program's name left out. Returns the exit
// status: 0 done, 1 failed, 2 the arguments do not fit. Errors go to err as
// "quorvin-cli: <message>"; errIsTerminal chooses the form of progress lines.
int RunCli(std::span<const std::string> arguments, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);
