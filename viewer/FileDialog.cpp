#include "FileDialog.h"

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
