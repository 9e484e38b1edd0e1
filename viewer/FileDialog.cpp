#include "FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

std::optional<QString> TFileDialog::Execute()
{
  if (!FFileName.isEmpty())
    selectFile(FFileName);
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
    if (!file.fileName().isEmpty() && !file.absoluteDir().exists()) {
      QMessageBox::warning(this, windowTitle(),
                           tr("The folder %1 does not exist.")
                               .arg(QDir::toNativeSeparators(file.absolutePath())));
      return;
    }
  }
  QFileDialog::accept();
}
