// The 16 x 16 glyphs of the window's buttons, drawn in code so that they stay
// sharp at any screen scale.
#pragma once

#include <QIcon>

QIcon OpenGlyph();  // an opening folder: open a file
QIcon SaveGlyph();  // a floppy disk: save the movie
