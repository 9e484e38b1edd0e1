/*
 * Builds and asks the warning shown before a save that would drop bytes the load could not read;
 * only the Save button lets the save go on.
 */
#include "SaveLossQuestion.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>

QString SaveLossQuestionText(std::span<const TSaveLoss> losses)
{
  // The number is given only when every loss has a byte count above 0; a single loss without one
  // drops the number from the sentence.
  const bool counted = std::all_of(losses.begin(), losses.end(), [](const TSaveLoss& loss) { return loss.Bytes > 0; });
  const QString what = counted ? QMessageBox::tr("%1 bytes at the end").arg(CountedBytes(losses))
                               : QMessageBox::tr("Bytes at the end");
  return QMessageBox::tr("%1 could not be read and will not be saved: Save anyway?").arg(what);
}

bool MaySaveDespiteLosses(std::span<const TSaveLoss> losses, QWidget* parent)
{
  if (losses.empty())
    return true;
  QMessageBox question(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                       SaveLossQuestionText(losses), QMessageBox::Save | QMessageBox::Cancel, parent);
  // Cancel is the default, so pressing Enter keeps the save from happening.
  question.setDefaultButton(QMessageBox::Cancel);
  return question.exec() == QMessageBox::Save;
}
