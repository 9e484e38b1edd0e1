/*
 * Adds a preview beside the file list of a file dialog: a square label with the picture and a line
 * with its size. Whenever the dialog's current file changes, ShowPreview loads that file as a
 * bitmap and shows it, shrinking large pictures to fit the square. Loading errors only show "No
 * picture", so browsing goes on.
 */
#include "PicturePreview.h"

#include "BitmapImage.h"
#include "movie/SWFBitmaps.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <exception>

namespace {

// Side of the square in pixels; a larger picture is scaled down to fit it, and a smaller one is
// shown at its own size.
constexpr int PreviewSide = 160;

// Browsing must never stop at a damaged file: whatever goes wrong, the
// preview just says there is nothing to show.
void ShowPreview(QLabel& picture, QLabel& size, const QString& path)
{
  picture.clear();
  size.clear();
  // Folders and paths with no file leave both labels empty, without "No picture".
  if (!QFileInfo(path).isFile())
    return;
  try {
    const std::unique_ptr<TBitmap> bitmap =
        LoadBitmapFromFile(QFile::encodeName(path).toStdString());
    // No bitmap, or one with a zero side, has nothing to draw.
    if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0) {
      picture.setText(QFileDialog::tr("No picture"));
      return;
    }
    const QImage image = ImageOf(*bitmap);
    // Keeps the aspect ratio: a 320 × 160 picture is shown at 160 × 80.
    picture.setPixmap(QPixmap::fromImage(image.width() > PreviewSide || image.height() > PreviewSide
                                             ? image.scaled(PreviewSide, PreviewSide,
                                                            Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation)
                                             : image));
    // The size is the file's own, not the scaled preview's.
    size.setText(QStringLiteral("%1 x %2").arg(bitmap->Width()).arg(bitmap->Height()));
  } catch (const std::exception&) {
    picture.setText(QFileDialog::tr("No picture"));
  }
}

} // namespace

void AddPicturePreview(QFileDialog& dialog)
{
  // A dialog whose layout is no grid gets no preview.
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid)
    return;
  auto* box = new QWidget(&dialog);
  box->setObjectName(QStringLiteral("picturePreview"));
  auto* picture = new QLabel(box);
  picture->setObjectName(QStringLiteral("previewPicture"));
  picture->setAlignment(Qt::AlignCenter);
  picture->setFixedSize(PreviewSide, PreviewSide);
  picture->setFrameShape(QFrame::StyledPanel);
  auto* size = new QLabel(box);
  size->setObjectName(QStringLiteral("previewSize"));
  size->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(picture);
  layout->addWidget(size);
  layout->addStretch(1);
  // Right of the file list, which spans the grid's second row.
  grid->addWidget(box, 1, grid->columnCount(), 1, 1);
  // The file list keeps about the room Qt gives it in a dialog without preview.
  dialog.resize(620 + PreviewSide + 2 * grid->horizontalSpacing(), dialog.sizeHint().height());

  // The box is the connection's context, so the connection ends when the box and the labels the
  // lambda holds are destroyed.
  QObject::connect(&dialog, &QFileDialog::currentChanged, box,
                   [picture, size](const QString& path) { ShowPreview(*picture, *size, path); });
}
