// GoogleTest entry point for the Widgets layers: a QApplication on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, with the bundled fonts registered and the last press followed, as
// the application does.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/kit/last_press.h"
#include "ui/theme/fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::fonts::loadBundledFonts();
  korvane::LastPress::install();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
