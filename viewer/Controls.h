// The kinds of control the window is built from, each made with the name it
// is found by.
#pragma once

#include <QString>

class QIcon;
class QLabel;
class QToolButton;
class QWidget;

// A caption that stands right-aligned against the value it names.
QLabel* NewCaption(const char* name, const QString& text, QWidget* parent);
// A value the user may select and copy.
QLabel* NewValue(const char* name, const QString& text, QWidget* parent);
// A button that shows a glyph left of its caption and takes no keyboard
// focus, so that a click leaves the focus where the user had it.
QToolButton* NewSpeedButton(const char* name, const QString& caption, const QIcon& glyph,
                            QWidget* parent);
// A small button without a frame until the mouse is over it, also without
// keyboard focus.
QToolButton* NewFlatButton(const char* name, const QString& caption, const QString& toolTip,
                           QWidget* parent);
