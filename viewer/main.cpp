#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Quorvin");
  window.resize(739, 592);
  window.show();
  return app.exec();
}
