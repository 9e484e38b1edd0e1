// The question before a save that would lose what the load could not read
// (damaged compressed data): the user decides, never the program alone.
#pragma once

#include "movie/SaveLoss.h"

#include <QString>

#include <span>

class QWidget;

// "5972 bytes at the end could not be read and will not be saved: Save
// anyway?"; the count is left out where nobody can tell it.
QString SaveLossQuestionText(std::span<const TSaveLoss> losses);

// True when nothing would be lost, or the user answers Save; asks modally.
bool MaySaveDespiteLosses(std::span<const TSaveLoss> losses, QWidget* parent);
