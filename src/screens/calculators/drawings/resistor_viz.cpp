/*
 * Paints two leads, a rounded body and one bar per entry of bands_ from left to right, while
 * setBands swaps the painter and asks for a repaint only if the list differs.
 */
#include "screens/calculators/drawings/resistor_viz.h"

#include <QPainter>

#include "calculators/calculations/resistor_color.h"
#include "screens/calculators/calc_theme.h"

namespace korvane {

void ResistorPainter::paint(QPainter& p) const {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x9A, 0xA3, 0xAF), 4, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(20, 74), QPointF(120, 74));
  p.drawLine(QPointF(320, 74), QPointF(420, 74));

  p.setPen(QPen(QColor(0xD8, 0xC4, 0x9A), 1.5));
  p.setBrush(QColor(0xEA, 0xD9, 0xBB));
  p.drawRoundedRect(QRectF(QPointF(120, 45), QPointF(320, 103)), 22, 22);

  p.setPen(Qt::NoPen);
  const int n = int(bands_.size());
  // Bands stand 200 / (n + 1.5) units apart: four of them are 36.4 apart, at about 156, 193, 229
  // and 265, which leaves a wider gap before the body's end at 320. An empty list draws none.
  for (int i = 1; i <= n; ++i) {
    const auto hex = colorHex(bands_[i - 1]);
    // Grey stands in for a name that colorHex has no colour for.
    p.setBrush(hex ? hexToColor(*hex) : QColor(0xCC, 0xCC, 0xCC));
    p.drawRoundedRect(QRectF(bandCentre(i, n) - 7, 39, 14, 70), 2, 2);
  }
}

ResistorViz::ResistorViz(std::vector<std::string> bands, QWidget* parent)
    : ScaledDrawing(ResistorPainter::kDesign, parent) {
  setObjectName("resistor_viz");
  setBands(std::move(bands));
}

void ResistorViz::setBands(std::vector<std::string> bands) {
  ResistorPainter next(std::move(bands));
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

}  // namespace korvane
