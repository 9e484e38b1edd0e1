// How a movie is stored in its file, as the window names it and lets the
// user choose it when saving.
#pragma once

#include "movie/SWFHeader.h"

#include <QString>

class QComboBox;
class QFileDialog;

// "compressed, zlib (CWS)", "compressed, LZMA (ZWS)", "uncompressed (FWS)".
QString StorageText(TSWFCompression compression);

// Adds a "Storage:" choice below the file type of Qt's own dialog and
// returns it; each entry holds its TSWFCompression as data.
QComboBox* AddStorageChoice(QFileDialog& dialog);
TSWFCompression ChosenStorage(const QComboBox& choice);
void ChooseStorage(QComboBox& choice, TSWFCompression compression);
