// One component body painted alone and enlarged, for pixel probes in renderer tests.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRgb>
#include <cmath>

#include "canvas/component_render/component_render.h"

namespace korvane::testing {

// Painted at `zoom` pixels per world unit on a clear image, so a probe away from edges lands
// on a wholly covered pixel.
struct BodyImage {
  QImage image;
  double zoom;

  // The pixel under the world point (x, y) of the component's box.
  QRgb at(double x, double y) const {
    return image.pixel(static_cast<int>(std::floor(x * zoom)),
                       static_cast<int>(std::floor(y * zoom)));
  }
};

inline BodyImage paintBody(const CompInstance& c, double t = 0, double zoom = 4) {
  QImage image(static_cast<int>(std::ceil(c.w * zoom)), static_cast<int>(std::ceil(c.h * zoom)),
               QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(zoom, zoom);
  paintComponentBody(p, c, t);
  p.end();
  return {image, zoom};
}

// True when the two colours differ by at most `tolerance` in every channel.
inline bool nearColor(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

}  // namespace korvane::testing
