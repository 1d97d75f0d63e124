// The dots under the circuit: fixed to the canvas area, never moved by pan or zoom.
#pragma once

#include <QRgb>
#include <QSizeF>

class QPainter;

namespace korvane {

class DotGridPainter {
 public:
  static constexpr QRgb kDotColor = 0xFFD1D5DB;
  static constexpr double kRadius = 1;
  static constexpr double kStep = 20;
  static constexpr double kFirstRowY = 17;

  // Dots at x = 0, 20, ... and y = 17, 37, ..., both up to and including the size, in the
  // painter's current (logical) coordinates. Drawn without anti-aliasing.
  static void paint(QPainter& p, QSizeF size);
  // The grid depends on the size alone.
  static bool shouldRepaint() { return false; }
};

}  // namespace korvane
