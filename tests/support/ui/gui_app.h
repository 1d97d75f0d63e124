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
  bool madeNow = false;
  // Made in the initializer, so that it is destroyed at exit before what Qt set up meanwhile.
  static const std::unique_ptr<QGuiApplication> app = [&] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    auto made = std::make_unique<QGuiApplication>(argc, argv);
    fonts::loadBundledFonts();
    madeNow = true;
    return made;
  }();
  return madeNow;
}

}  // namespace korvane::testing
