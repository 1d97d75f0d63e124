#pragma once

#include <QSize>
#include <QString>
#include <string>

namespace korvane::testing {

// A window size and interface zoom a layout is checked at.
struct WindowSize {
  QSize window;
  double zoom;

  // "956x748 at 1.25", for a SCOPED_TRACE.
  std::string trace() const {
    return QString("%1x%2 at %3").arg(window.width()).arg(window.height()).arg(zoom).toStdString();
  }
};

// The smallest window, a laptop's, a large screen's, and the laptop's at the larger zoom.
inline constexpr WindowSize kCheckedWindowSizes[] = {
    {{956, 748}, 1.0}, {{1280, 748}, 1.0}, {{1920, 1080}, 1.0}, {{1280, 748}, 1.25}};

}  // namespace korvane::testing
