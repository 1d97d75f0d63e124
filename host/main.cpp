// Starts the application: one main window titled "Korvane".
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  QMainWindow window;
  window.setWindowTitle("Korvane");
  window.resize(1280, 720);
  window.setMinimumSize(956, 748);
  window.show();
  return QApplication::exec();
}
