// The small raised boxes floating over the workspace (zoom buttons, the project-name pill): a
// rounded box with a light border and a faint shadow one pixel below it.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace korvane {

// Draws the shadow and the box; `box` leaves the pixel below it free for the shadow.
void paintRaisedBox(QPainter& p, const QRectF& box, double radius, const QColor& fill);

}  // namespace korvane
