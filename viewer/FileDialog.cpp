/*
 * Wraps Qt's non-native file dialog so that it offers the file last chosen, held only in memory.
 * The base constructor gets its parent through WithoutQtSettings, which redirects every settings
 * path before QFileDialog exists. accept refuses a save into a missing folder.
 */
#include "FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace {

// Runs before Qt's dialog is made, which reads the settings at once.
QWidget* WithoutQtSettings(QWidget* parent)
{
  KeepNoQtSettings();
  return parent;
}

} // namespace

void KeepNoQtSettings()
{
  // A file inside /dev/null can neither be read nor made, also by root.
  const QString nowhere = QStringLiteral("/dev/null");
  // Native and INI format, each in user and system scope: four paths in all.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, nowhere);
}

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(WithoutQtSettings(parent))
{
  setOption(DontUseNativeDialog);
}

std::optional<QString> TFileDialog::Execute()
{
  if (!FFileName.isEmpty())
    selectFile(FFileName);
  // A cancelled run leaves FFileName as it was, so the next run offers the same file.
  if (exec() != QDialog::Accepted)
    return std::nullopt;
  const QStringList files = selectedFiles();
  if (files.isEmpty())
    return std::nullopt;
  FFileName = files.first();
  return FFileName;
}

void TFileDialog::accept()
{
  if (acceptMode() == AcceptSave) {
    const QFileInfo file(selectedFiles().value(0));
    // With an empty file name, the check is skipped and Qt's own accept handles the selection.
    if (!file.fileName().isEmpty() && !file.absoluteDir().exists()) {
      QMessageBox::warning(this, windowTitle(),
                           tr("The folder %1 does not exist.")
                               .arg(QDir::toNativeSeparators(file.absolutePath())));
      return;
    }
  }
  QFileDialog::accept();
}
