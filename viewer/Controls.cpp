/*
 * Factory functions that make a label or tool button as a child of the given parent, set the
 * object name the window and its tests find it by, and give it its look. Both kinds of button
 * start from NewButton, which sets the name, caption and focus policy they share; each then adds
 * its own style.
 */
#include "Controls.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>

QLabel* NewCaption(const char* name, const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QLabel* NewValue(const char* name, const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  // Mouse selection alone, without keyboard selection, so the value can be copied without becoming
  // a stop for the Tab key.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

namespace {

QToolButton* NewButton(const char* name, const QString& caption, QWidget* parent)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

} // namespace

QToolButton* NewSpeedButton(const char* name, const QString& caption, const QIcon& glyph,
                            QWidget* parent)
{
  QToolButton* button = NewButton(name, caption, parent);
  button->setIcon(glyph);
  // 16 x 16, the size the window's glyphs are drawn at.
  button->setIconSize(QSize(16, 16));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return button;
}

QToolButton* NewFlatButton(const char* name, const QString& caption, const QString& toolTip,
                           QWidget* parent)
{
  QToolButton* button = NewButton(name, caption, parent);
  button->setToolTip(toolTip);
  button->setAutoRaise(true);
  return button;
}
