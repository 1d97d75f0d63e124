// The toolbar's Run and Stop marks, each filling a square area in one colour.
#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace korvane {

// The run mark: with u = width / 24, a filled triangle through (5u, 3u), (19u, 12u), (5u, 21u).
class TrianglePainter {
 public:
  explicit TrianglePainter(QColor color) : color_(color) {}
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const TrianglePainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

// The stop mark: with u = width / 24, a filled square from (4u, 4u) to (20u, 20u), corners of
// radius 2u.
class StopSquarePainter {
 public:
  explicit StopSquarePainter(QColor color) : color_(color) {}
  void paint(QPainter& p, QSizeF size) const;
  bool shouldRepaint(const StopSquarePainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

}  // namespace korvane
