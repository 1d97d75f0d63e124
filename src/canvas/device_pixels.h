// Laying pictures made in device pixels one to one, whatever the painter's world transform.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QTransform>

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

}  // namespace korvane
