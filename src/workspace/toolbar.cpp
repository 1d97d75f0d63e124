#include "workspace/toolbar.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

void TrianglePainter::paint(QPainter& p, QSizeF size) const {
  const double u = size.width() / 24;
  const QPointF points[] = {{5 * u, 3 * u}, {19 * u, 12 * u}, {5 * u, 21 * u}};
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawPolygon(points, 3);
  p.restore();
}

void StopSquarePainter::paint(QPainter& p, QSizeF size) const {
  const double u = size.width() / 24;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawRoundedRect(QRectF(4 * u, 4 * u, 16 * u, 16 * u), 2 * u, 2 * u);
  p.restore();
}

}  // namespace korvane
