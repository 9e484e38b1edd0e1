// The file dialogs of the window: one object each for the window's life.
#pragma once

#include <QFileDialog>
#include <QString>

#include <optional>

// A file dialog that, when it opens again, offers the file last chosen in it.
class TFileDialog : public QFileDialog {
public:
  using QFileDialog::QFileDialog;

  // Runs the dialog modally: the chosen file as a full path, or nothing when
  // the user cancels.
  std::optional<QString> Execute();

  // The file last chosen, empty until the user has chosen one.
  QString FileName() const { return FFileName; }

protected:
  // A file can only be saved into a folder that exists: the user hears so at
  // once and the dialog stays open.
  void accept() override;

private:
  QString FFileName;
};
