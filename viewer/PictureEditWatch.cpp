#include "PictureEditWatch.h"

#include "base/SWFErrors.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <utility>

namespace {

TEditorOpener& Opener()
{
  static TEditorOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

QByteArray ContentsOf(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEditorOpener SetEditorOpener(TEditorOpener opener)
{
  return std::exchange(Opener(), std::move(opener));
}

TPictureEditWatch::TPictureEditWatch(const QString& fileName)
    : FFolder(QDir(QDir::tempPath()).filePath(QStringLiteral("quorvin-edit-XXXXXX")))
{
  if (!FFolder.isValid())
    throw ESWFError("Cannot make a folder for the picture to edit: " +
                        FFolder.errorString().toStdString(),
                    TSWFErrorKind::InputOutput);
  // Others on the machine see neither the picture nor the editor's saves.
  QFile::setPermissions(FFolder.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  FFolder.setAutoRemove(true);
  FPath = QDir(FFolder.path()).filePath(fileName);
}

void TPictureEditWatch::Open()
{
  FLastContents = ContentsOf(FPath);

  FSettle.setSingleShot(true);
  FSettle.setInterval(SettleMs);
  connect(&FSettle, &QTimer::timeout, this, &TPictureEditWatch::Settled);
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TPictureEditWatch::FileTouched);
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this,
          &TPictureEditWatch::FileTouched);
  FWatcher.addPath(FFolder.path());
  FWatcher.addPath(FPath);

  if (!Opener()(QUrl::fromLocalFile(FPath)))
    throw ESWFError("No picture editor could be started for " + QFile::encodeName(FPath).toStdString(),
                    TSWFErrorKind::General);
}

// A file renamed over the watched one, or removed and written anew, is no
// longer watched: it is watched again as soon as it is there.
void TPictureEditWatch::FileTouched()
{
  WatchFileAgain();
  FSettle.start();
}

void TPictureEditWatch::WatchFileAgain()
{
  if (QFile::exists(FPath) && !FWatcher.files().contains(FPath))
    FWatcher.addPath(FPath);
}

// Only a file that is there and changed is told; whether it is a whole
// picture is for the reader to say.
void TPictureEditWatch::Settled()
{
  WatchFileAgain();
  if (!QFile::exists(FPath))
    return;
  const QByteArray contents = ContentsOf(FPath);
  if (contents == FLastContents)
    return;
  FLastContents = contents;
  emit Saved();
}

void TPictureEditWatch::RetryLater()
{
  QTimer::singleShot(SettleMs, this, [this] { emit Saved(); });
}
