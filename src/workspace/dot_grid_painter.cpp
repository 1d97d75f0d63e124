#include "workspace/dot_grid_painter.h"

#include <QPainter>

namespace korvane {

void DotGridPainter::paint(QPainter& p, QSizeF size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kDotColor));
  // Counted steps rather than a running sum, so the last row and column land exactly.
  for (int row = 0; kFirstRowY + row * kStep <= size.height(); ++row) {
    const double y = kFirstRowY + row * kStep;
    for (int col = 0; col * kStep <= size.width(); ++col) {
      p.drawEllipse(QPointF(col * kStep, y), kRadius, kRadius);
    }
  }
  p.restore();
}

}  // namespace korvane
