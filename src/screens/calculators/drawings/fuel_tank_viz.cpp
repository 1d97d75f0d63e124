/*
 * Draws a tank with fuel rising from its floor, and two texts placed outside the painter. A new
 * level passes through setValues into a fresh painter, which limits it only when fuelHeight() is
 * asked for. The painter works in design units, while labels() multiplies its positions by scale()
 * itself.
 */
#include "screens/calculators/drawings/fuel_tank_viz.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/theme/fonts.h"

namespace korvane {

double TankPainter::fuelHeight() const {
  // A NaN level draws no fuel rather than a tank of undefined height.
  const double level = std::isnan(level_) ? 0 : std::clamp(level_, 0.0, 1.0);
  // Half a tank gives 0.5 × 110 = 55 units; a level of 1.7 is held to 1 and gives 110.
  return level * kTank.height();
}

void TankPainter::paint(QPainter& p) const {
  using namespace tokens;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(kLine), 2));
  p.setBrush(AppColors::borderSoft());
  p.drawRoundedRect(kTank, 8, 8);
  const double h = fuelHeight();
  if (h > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(kSkyBlue));
    // The fuel hangs from a computed top so that it rests on the tank's floor: for h = 55 it runs
    // from y 130 - 55 = 75 down to 130.
    p.drawRoundedRect(QRectF(kTank.left(), kTank.bottom() - h, kTank.width(), h), 6, 6);
  }
}

FuelTankViz::FuelTankViz(double level, const QString& text, QWidget* parent)
    : ScaledDrawing(TankPainter::kDesign, parent) {
  setObjectName("fuel_tank_viz");
  setValues(level, text);
}

void FuelTankViz::setValues(double level, const QString& text) {
  text_ = text;
  TankPainter next(level, text);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

std::vector<DrawingLabel> FuelTankViz::labels() const {
  using namespace tokens;
  const double k = scale();
  // The fonts are already made at scale k, so their measured heights and widths go into the boxes
  // as they are; only design positions are multiplied by k.
  const QFont textFont = fonts::make({kFamilyNumbers, 13, 700}, k);
  const QFont wordFont = fonts::make({kFamilyInterface, 11, 400}, k);
  const QFontMetricsF word(wordFont);
  return {
      {text_, textFont, color(kBrandBlue),
       QRectF(0, 140 * k, width(), QFontMetricsF(textFont).height()),
       Qt::AlignHCenter | Qt::AlignTop},
      {"fuel", wordFont, color(kInkSecondary),
       QRectF(206 * k, 28 * k, word.horizontalAdvance("fuel"), word.height()),
       Qt::AlignLeft | Qt::AlignTop},
  };
}

}  // namespace korvane
