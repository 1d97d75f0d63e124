#include "screens/calculators/drawings/half_arc.h"

#include <QPainter>
#include <QRectF>

namespace korvane {

void paintHalfArc(QPainter& p, QPointF centre, double radius, double fraction, const QPen& pen) {
  if (!(fraction > 0)) return;
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
  p.drawArc(box, 180 * 16, -qRound(fraction * 180 * 16));
}

}  // namespace korvane
