// Starts the application: the bundled fonts, then one main window titled "Korvane".
#include <QApplication>

#include "ui/shell/app_window.h"
#include "ui/theme/fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvane");
  korvane::fonts::loadBundledFonts();
  korvane::AppWindow window;
  window.setPage(korvane::makePlaceholderPage());
  window.resize(1280, 720);
  window.setMinimumSize(956, 748);
  window.show();
  return QApplication::exec();
}
