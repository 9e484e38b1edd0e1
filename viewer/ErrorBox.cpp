#include "ErrorBox.h"

#include "base/SWFErrors.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace {

TErrorBoxRunner& Runner()
{
  static TErrorBoxRunner runner = [](QMessageBox& box) { box.exec(); };
  return runner;
}

} // namespace

std::string ErrorBoxText(std::string message)
{
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    message += '.';
  return message;
}

void ShowException(const std::exception& error)
{
  ShowErrorMessage(MessageOf(error));
}

void ShowErrorMessage(const std::string& message)
{
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromStdString(ErrorBoxText(message)), QMessageBox::Ok,
                  QApplication::activeWindow());
  Runner()(box);
}

TErrorBoxRunner SetErrorBoxRunner(TErrorBoxRunner runner)
{
  return std::exchange(Runner(), std::move(runner));
}
