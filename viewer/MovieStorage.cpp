/*
 * Gives the three ways a movie can be stored a readable name, and adds a choice of them to a file
 * dialog. Each entry of that choice holds its TSWFCompression as int data. ChosenStorage casts the
 * current entry's data back to the enum, and ChooseStorage looks an entry up by that same int.
 */
#include "MovieStorage.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

// The order of the entries in the choice, so ZLib is the first entry that ChooseStorage falls back
// to.
constexpr TSWFCompression Storages[] = {TSWFCompression::ZLib, TSWFCompression::LZMA,
                                        TSWFCompression::None};

} // namespace

QString StorageText(TSWFCompression compression)
{
  switch (compression) {
  case TSWFCompression::ZLib: return QStringLiteral("compressed, zlib (CWS)");
  case TSWFCompression::LZMA: return QStringLiteral("compressed, LZMA (ZWS)");
  case TSWFCompression::None: break;
  }
  return QStringLiteral("uncompressed (FWS)");
}

QComboBox* AddStorageChoice(QFileDialog& dialog)
{
  auto* choice = new QComboBox(&dialog);
  choice->setObjectName(QStringLiteral("CStorage"));
  for (const TSWFCompression compression : Storages)
    choice->addItem(StorageText(compression), static_cast<int>(compression));
  auto* caption = new QLabel(QFileDialog::tr("Storage:"), &dialog);
  caption->setBuddy(choice);
  // Qt's dialog has the file name and the file type in its last two rows,
  // a caption left of each field.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // rowCount is the first free row, so the caption and the choice go below every row the dialog
    // already has; without a grid layout the choice is returned but placed in no row.
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    grid->addWidget(choice, row, 1);
  }
  return choice;
}

TSWFCompression ChosenStorage(const QComboBox& choice)
{
  return static_cast<TSWFCompression>(choice.currentData().toInt());
}

void ChooseStorage(QComboBox& choice, TSWFCompression compression)
{
  // findData gives -1 for a value none of the entries holds, and std::max turns that into index 0,
  // the zlib entry.
  choice.setCurrentIndex(std::max(0, choice.findData(static_cast<int>(compression))));
}
