// The keys of the buttons that move between a tag's pages and replace its
// picture. They are the window's, so that they work wherever the focus is;
// the buttons name them in their tooltips.
#pragma once

#include <QKeySequence>
#include <QString>

inline QKeySequence OpenBMPKey()
{
  return QKeySequence(Qt::CTRL | Qt::Key_B);
}

inline QKeySequence ShowHexKey()
{
  return QKeySequence(Qt::CTRL | Qt::Key_H);
}

inline QKeySequence ShowPictureKey()
{
  return QKeySequence(Qt::CTRL | Qt::Key_P);
}

// "Text (Ctrl+B)", as the tooltips show a key.
inline QString WithKey(const QString& text, const QKeySequence& key)
{
  return QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText));
}
