#include "fQuorvin.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  // Heads the error box.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));
  TFormQuorvin FormQuorvin;
  FormQuorvin.show();
  return application.exec();
}
