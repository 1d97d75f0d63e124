// Laying pictures made in device pixels one to one, whatever the painter's world transform, and
// placing them on whole pixels and a phase within one.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <cmath>

namespace korvane {

// The painter's device transform without its world part: where logical pixels land.
inline QTransform deviceMatrix(const QPainter& p) {
  return p.worldTransform().inverted() * p.deviceTransform();
}

// Draws `image` so that its pixel (0, 0) lands on device pixel `topLeft`, one to one.
inline void drawDeviceImage(QPainter& p, const QImage& image, QPoint topLeft) {
  p.save();
  p.setWorldTransform(QTransform::fromTranslate(topLeft.x(), topLeft.y()) *
                      deviceMatrix(p).inverted());
  p.drawImage(QPointF(0, 0), image);
  p.restore();
}

// A device point as a whole pixel and a phase within it in `steps` steps each way: stamped
// pictures are made once per phase, and land within half a step of where they belong.
struct SubPixel {
  QPoint pixel;
  int qx, qy;
};
inline SubPixel subPixel(QPointF d, int steps) {
  SubPixel q{{static_cast<int>(std::floor(d.x())), static_cast<int>(std::floor(d.y()))}, 0, 0};
  q.qx = static_cast<int>(std::lround((d.x() - q.pixel.x()) * steps));
  q.qy = static_cast<int>(std::lround((d.y() - q.pixel.y()) * steps));
  if (q.qx == steps) q.pixel.rx() += 1, q.qx = 0;
  if (q.qy == steps) q.pixel.ry() += 1, q.qy = 0;
  return q;
}

// A scale-only view transform split into a whole-pixel shift and the rest, whose offset is
// rounded to `steps` phases a pixel each way: a picture made under `local` stays right, moved by
// the shift, while the view pans by whole pixels, and a sub-pixel pan lands on a phase it may
// have seen. Any other transform is kept whole.
struct PanFrame {
  QTransform local;
  QPoint shift;
  int qx = 0, qy = 0;
};
inline PanFrame panFrame(const QTransform& m, int steps) {
  if (m.type() > QTransform::TxScale) return {m, {0, 0}, 0, 0};
  const SubPixel q = subPixel(QPointF(m.dx(), m.dy()), steps);
  return {QTransform(m.m11(), 0, 0, m.m22(), double(q.qx) / steps, double(q.qy) / steps), q.pixel,
          q.qx, q.qy};
}

}  // namespace korvane
