// Helpers for driving the window as a user would: answering its file
// dialogs and catching its error boxes.
#pragma once

#include "ErrorBox.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

// A control of the window by its object name; the test fails when the
// window has no control of that name and kind.
template <class TControl>
TControl* FindControl(const QObject& window, const char* name)
{
  auto* control = window.findChild<TControl*>(QLatin1String(name));
  if (!control)
    throw std::logic_error(std::string("the window has no control ") + name);
  return control;
}

// Answers the next modal file dialog (of that object name, when one is
// given), as soon as it opens: notes which dialog opened and what it offered,
// then chooses the file and confirms, or cancels for an empty name. A
// question the dialog then asks (replace an existing file?) gets a Yes; a
// dialog that still stays open is cancelled.
class TDialogAnswer {
public:
  explicit TDialogAnswer(QString fileName, QString dialogName = {});

  QFileDialog* Dialog = nullptr;
  QString Offered;   // the file the dialog offered when it opened
  QString Question;  // what the dialog asked before closing, if anything
  bool StayedOpen = false;  // refused the file; then it is cancelled
  // Called with the dialog before the file is chosen: to set its other
  // controls as a user would.
  std::function<void(QFileDialog&)> BeforeAnswer;

private:
  void Answer(QFileDialog& dialog, const QString& fileName);

  QTimer FTimer;
  QTimer FPromptTimer;
};

// Answers the next question box with one of its buttons, as soon as it opens.
class TQuestionAnswer {
public:
  explicit TQuestionAnswer(QMessageBox::StandardButton button);

  QString Question;  // empty while none was asked
  QMessageBox::StandardButtons Buttons;

private:
  QTimer FTimer;
};

// Collects the error boxes shown while it lives, instead of running them.
class TErrorBoxCatcher {
public:
  struct TShown {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
  };

  TErrorBoxCatcher();
  ~TErrorBoxCatcher();
  TErrorBoxCatcher(const TErrorBoxCatcher&) = delete;
  TErrorBoxCatcher& operator=(const TErrorBoxCatcher&) = delete;

  std::vector<TShown> Shown;
  QStringList Texts() const;

private:
  TErrorBoxRunner FPrevious;
};
