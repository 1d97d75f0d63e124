// The half-circle arc of the speed dial and the runtime gauge: from the circle's leftmost
// point clockwise over the top, a share of the half circle.
#pragma once

#include <QPen>
#include <QPointF>

class QPainter;

namespace korvane {

// Nothing for a fraction of 0 or less (a round cap would still show a dot).
void paintHalfArc(QPainter& painter, QPointF centre, double radius, double fraction,
                  const QPen& pen);

}  // namespace korvane
