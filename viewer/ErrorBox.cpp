/*
 * Builds the error box's text from a message or a failure and shows it through a replaceable
 * runner. ShowException and ShowErrorMessage both format the text, make a critical box over the
 * active window and hand it to the runner. SetErrorBoxRunner swaps that runner, which is kept in a
 * function-local static.
 */
#include "ErrorBox.h"

#include "base/SWFErrors.h"
#include "movie/SWFHeader.h"

#include <QApplication>
#include <QMessageBox>

#include <cctype>
#include <cstring>
#include <utility>

namespace {

TErrorBoxRunner& Runner()
{
  static TErrorBoxRunner runner = [](QMessageBox& box) { box.exec(); };
  return runner;
}

// The words the command-line tool uses too, as a sentence of their own.
std::string CompressedMovieLine()
{
  std::string line = CompressedMovieAdvice;
  // The character goes through unsigned char because toupper takes no negative values other than
  // EOF.
  line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  return ErrorBoxText(line);
}

void ShowBox(const std::string& text)
{
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
  Runner()(box);
}

} // namespace

std::string ErrorBoxText(std::string message)
{
  // The byte is compared as unsigned, so a message ending in a UTF-8 character also gets a full
  // stop; an empty message stays empty.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    message += '.';
  return message;
}

std::string ErrorBoxText(const std::exception& error)
{
  std::string text = ErrorBoxText(MessageOf(error));
  if (KindOf(error) == TSWFErrorKind::Compressed)
    text += '\n' + CompressedMovieLine();
  if (const auto* ours = dynamic_cast<const ESWFError*>(&error); ours && ours->SystemError() != 0)
    text += '\n' + ErrorBoxText(std::strerror(ours->SystemError()));
  return text;
}

void ShowException(const std::exception& error)
{
  ShowBox(ErrorBoxText(error));
}

void ShowErrorMessage(const std::string& message)
{
  ShowBox(ErrorBoxText(message));
}

TErrorBoxRunner SetErrorBoxRunner(TErrorBoxRunner runner)
{
  // The old runner is returned so that a test can put it back afterwards.
  return std::exchange(Runner(), std::move(runner));
}
