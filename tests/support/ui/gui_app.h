// The application object of a program with no test main of its own (a benchmark, a fuzz target)
// that paints: made once, offscreen unless the environment names a platform, with the bundled
// fonts, so every run draws the same faces.
#pragma once

#include <QGuiApplication>
#include <memory>

#include "ui/theme/fonts.h"

namespace korvane::testing {

// `name` is the program's (a literal: Qt keeps it). True on the call that made the application.
inline bool ensureGuiApp(const char* name) {
  static std::unique_ptr<QGuiApplication> app;
  if (app) return false;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  app = std::make_unique<QGuiApplication>(argc, argv);
  fonts::loadBundledFonts();
  return true;
}

}  // namespace korvane::testing
