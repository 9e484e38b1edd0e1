// The file dialogs of the window: one object each for the window's life,
// made when first used.
#pragma once

#include <QFileDialog>
#include <QString>

#include <optional>

// A file dialog that, when it opens again, offers the file last chosen in it.
// It keeps nothing between runs: it is always Qt's own dialog, never the
// platform's, and Qt's settings, where Qt's dialog would keep its last folder
// and history, are neither read nor written by the program (see
// KeepNoQtSettings).
class TFileDialog : public QFileDialog {
public:
  explicit TFileDialog(QWidget* parent = nullptr);

  // Runs the dialog modally: the chosen file as a full path, or nothing when
  // the user cancels.
  std::optional<QString> Execute();

  // The file last chosen, empty until the user has chosen one.
  QString FileName() const { return FFileName; }
  // The file the dialog offers when it opens next.
  void Offer(const QString& fileName) { FFileName = fileName; }

protected:
  // A file can only be saved into a folder that exists: the user hears so at
  // once and the dialog stays open.
  void accept() override;

private:
  QString FFileName;
};

// Points Qt's settings of the user and of the system at a place where no
// file can be, so that no part of Qt reads or writes them in this process.
void KeepNoQtSettings();
