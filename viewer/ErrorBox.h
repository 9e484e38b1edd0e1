// The application's default error handler. A failure in any handler of the
// window ends here: its message is shown in a modal error box and the window
// goes on working. Qt must never see an exception cross its event loop, so
// every handler is run through RunHandler.
#pragma once

#include <exception>
#include <functional>
#include <string>

class QMessageBox;

// The text the box shows: a full stop is appended when the last character
// sorts after the full stop, so "Invalid SWF signature" reads as a sentence
// while a text ending in a full stop, a closing bracket or a blank is shown
// as it is.
std::string ErrorBoxText(std::string message);
// The text for a failure: its message as above; a compressed movie gets a
// second line that says how to make an uncompressed copy, and a file the
// system refused one that gives the system's reason ("No such file or
// directory.").
std::string ErrorBoxText(const std::exception& error);

// Shows the box for a failure that no handler dealt with.
void ShowException(const std::exception& error);
void ShowErrorMessage(const std::string& message);

// Runs the prepared box. The default runs it modally; tests put in a runner
// that looks at the box without blocking. Returns the runner it replaces.
using TErrorBoxRunner = std::function<void(QMessageBox&)>;
TErrorBoxRunner SetErrorBoxRunner(TErrorBoxRunner runner);

// Runs an event handler so that whatever it throws ends in the error box.
template <class THandler>
void RunHandler(THandler&& handler) noexcept
{
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowErrorMessage("Unknown error");
  }
}
