// A picture handed to the desktop's picture editor and watched there. The
// picture is written as a PNG file into a private folder of its own, the
// editor is asked to open it, and every save the editor makes is told once
// the file has settled. Editors save by writing the file or by writing a new
// one and renaming it over the old: both are seen. The folder goes with the
// watch.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class QUrl;

// Opens a file in the program the desktop uses for it; false when none
// could be started. The default asks the desktop (QDesktopServices); tests
// put in one that starts nothing. Returns the opener it replaces.
using TEditorOpener = std::function<bool(const QUrl&)>;
TEditorOpener SetEditorOpener(TEditorOpener opener);

class TPictureEditWatch : public QObject {
  Q_OBJECT

public:
  // How long the file must stay untouched before a save is told: editors
  // write in several steps.
  static constexpr int SettleMs = 250;

  // Makes the private folder, for a file of that name; raises when it
  // cannot be made.
  explicit TPictureEditWatch(const QString& fileName);
  // Once the picture is written to FilePath: opens it in the editor and
  // watches it; raises when no editor starts.
  void Open();

  QString FilePath() const { return FPath; }
  QString FolderPath() const { return FFolder.path(); }

  // Tells the last save again after a moment, for a window that could not
  // take it when it came.
  void RetryLater();

signals:
  // The file has settled with contents other than those told last.
  void Saved();

private:
  void FileTouched();
  void WatchFileAgain();
  void Settled();

  QTemporaryDir FFolder;
  QString FPath;
  QFileSystemWatcher FWatcher;
  QTimer FSettle;
  // What the file held when it was written or last told, so that events
  // for other files of the folder tell nothing.
  QByteArray FLastContents;
};
