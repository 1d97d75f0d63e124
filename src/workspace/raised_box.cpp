/*
 * Draws two rounded rectangles, the shadow first so that the box lies over it.
 */
#include "workspace/raised_box.h"

#include <QPainter>

#include "ui/theme/tokens.h"

namespace korvane {

void paintRaisedBox(QPainter& p, const QRectF& box, double radius, const QColor& fill) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 16));
  p.drawRoundedRect(box.translated(0, 1), radius, radius);
  // Centred on the outline, this pen reaches half a pixel beyond `box`.
  p.setPen(QPen(QColor::fromRgba(tokens::kRule), 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, radius, radius);
  p.restore();
}

}  // namespace korvane
