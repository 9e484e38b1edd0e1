// Opens a movie in the main window, off screen, and saves a picture of the
// window: a way to see what users see without a display.
//
//   quorvin-shot MOVIE OUT.png [--select N] [--checkerboard]
//
// --select N selects the Nth row of the list, counted from 0;
// --checkerboard turns the picture page's checkerboard on.
#include "ErrorBox.h"
#include "fQuorvin.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

namespace {

int Usage()
{
  std::fprintf(stderr, "usage: quorvin-shot MOVIE OUT.png [--select N] [--checkerboard]\n");
  return 2;
}

} // namespace

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));

  QStringList arguments = QApplication::arguments();
  const bool checkerboard = arguments.removeAll(QStringLiteral("--checkerboard")) > 0;
  if (arguments.size() != 3 && !(arguments.size() == 5 && arguments[3] == "--select"))
    return Usage();
  int selectedRow = -1;
  if (arguments.size() == 5) {
    bool isNumber = false;
    selectedRow = arguments[4].toInt(&isNumber);
    if (!isNumber || selectedRow < 0)
      return Usage();
  }

  // A failure is reported here instead of in a box nobody could close.
  bool failed = false;
  SetErrorBoxRunner([&failed](QMessageBox& box) {
    std::fprintf(stderr, "%s\n", qPrintable(box.text()));
    failed = true;
  });

  TFormQuorvin FormQuorvin;
  FormQuorvin.show();
  if (checkerboard)
    FormQuorvin.findChild<QCheckBox*>(QStringLiteral("CCheckerboard"))->setChecked(true);
  // As "quorvin MOVIE" opens it.
  FormQuorvin.OpenMovieFromOutside(arguments[1]);
  if (selectedRow >= 0) {
    auto* list = FormQuorvin.findChild<QTreeView*>(QStringLiteral("ListView1"));
    const QModelIndex row = list->model()->index(selectedRow, 0);
    if (!row.isValid()) {
      std::fprintf(stderr, "the list has no row %d\n", selectedRow);
      failed = true;
    } else {
      list->setFocus();
      list->selectionModel()->setCurrentIndex(
          row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      list->scrollTo(row);
    }
  }
  QApplication::processEvents();

  if (!FormQuorvin.grab().save(arguments[2])) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[2]));
    return 1;
  }
  return failed ? 1 : 0;
}
