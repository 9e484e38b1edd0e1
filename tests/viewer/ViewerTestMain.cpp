// The viewer's tests run headless, in one application object.
#include "ErrorBox.h"
#include "PictureEditWatch.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
  testing::InitGoogleTest(&argc, argv);
  // Also when the tests are listed, before any test environment is set.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The user's own settings stay out of reach of the tests, and the tests
  // see what the window would write there.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
  QApplication application(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));
  // A box that no test expects would wait for a click forever.
  SetErrorBoxRunner([](QMessageBox& box) {
    ADD_FAILURE() << "unexpected error box: " << box.text().toStdString();
  });
  // Nor may a test start the desktop's picture editor.
  SetEditorOpener([](const QUrl& url) {
    ADD_FAILURE() << "unexpected editor for " << url.toString().toStdString();
    return false;
  });
  return RUN_ALL_TESTS();
}
