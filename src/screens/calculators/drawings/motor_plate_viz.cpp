/*
 * Draws a fixed disc and a two-part plate, and lays the motor's figures over them as labels. Since
 * no value reaches the painter, setValues only stores the numbers and refreshes the texts.
 * labels() has plateTexts() format them, then places each in the left or right half with a limit
 * on how far it may extend.
 */
#include "screens/calculators/drawings/motor_plate_viz.h"

#include <QFontMetricsF>
#include <QPainter>

#include "calculators/pages/circuit_drawings.h"
#include "screens/calculators/calc_theme.h"
#include "ui/theme/fonts.h"

namespace korvane {

void PlatePainter::paint(QPainter& p) const {
  p.setPen(QPen(tokens::color(tokens::kBrandBlue), 2.5));
  p.setBrush(tokens::color(tokens::kPaleBlue));
  p.drawEllipse(QPointF(66, 90), 44, 44);

  const QPen line(tokens::color(tokens::kLine), 1.5);
  p.setPen(line);
  p.setBrush(Qt::white);
  p.drawRoundedRect(kPlate, 12, 12);
  // The divider stops 14 units short of the plate's top at 40 and its bottom at 140.
  p.drawLine(QPointF(kDivider, 54), QPointF(kDivider, 126));
}

MotorPlateViz::MotorPlateViz(double kw, double hp, double volts, double flc, double tableFlc,
                             int phases, QWidget* parent)
    : ScaledDrawing(PlatePainter::kDesign, parent) {
  setObjectName("motor_plate_viz");
  setValues(kw, hp, volts, flc, tableFlc, phases);
}

void MotorPlateViz::setValues(double kw, double hp, double volts, double flc, double tableFlc,
                              int phases) {
  kw_ = kw;
  hp_ = hp;
  volts_ = volts;
  flc_ = flc;
  tableFlc_ = tableFlc;
  phases_ = phases;
  // False because the picture is the same for any input; only the labels depend on the stored
  // values.
  refresh(false);
}

std::vector<DrawingLabel> MotorPlateViz::labels() const {
  using namespace tokens;
  // Mind the argument order: the phases come before the two currents here, but last in setValues.
  // Numeric types convert silently, so a swap would still compile.
  const PlateTexts t = plateTexts(kw_, hp_, volts_, phases_, flc_, tableFlc_);
  const QColor slate = AppColors::slate2();
  const QColor grey = color(kInkSecondary);
  const TextStyle spaced{kFamilyInterface, 12, 400, 1};
  const TextStyle small{kFamilyInterface, 12, 400};

  // "M" centred over the disc: a box from x 36, 60 wide, its top at 62.
  const double k = scale();
  const TextStyle motor{kFamilyInterface, 40, 800};
  const QFont motorFont = fonts::make(motor, k);
  // The box's middle, 36 + 60 / 2 = 66, is the disc's centre x. It is built by hand in scaled
  // units, with a height measured from the scaled font.
  DrawingLabel m{"M", motorFont, color(kBrandBlue),
                 QRectF(36 * k, 62 * k, 60 * k, QFontMetricsF(motorFont).height()),
                 Qt::AlignHCenter | Qt::AlignTop};

  // Each half's texts end short of its right edge: a long value is set smaller instead.
  const double left = PlatePainter::kDivider - PlatePainter::kTextMargin;
  // With the present constants the left half's texts end at 320 - 18 = 302 and the right half's at
  // 454 - 18 = 436.
  const double right = PlatePainter::kPlate.right() - PlatePainter::kTextMargin;
  // Texts start at 156, which is the plate's left edge at 138 plus the margin of 18, leaving 146
  // units up to the limit.
  const auto rating = [&](const QString& text, const TextStyle& style, QColor c, double y) {
    return cornerLabel(text, style, c, 156, y, left);
  };
  // Starting at 340, 20 past the divider, these have 96 units, so a long current is the first to
  // need smaller type.
  const auto current = [&](const QString& text, const TextStyle& style, QColor c, double y) {
    return cornerLabel(text, style, c, 340, y, right);
  };
  return {m,
          rating("RATING", spaced, slate, 66),
          rating(calcText(t.kw), {kFamilyNumbers, 19, 700}, color(kInk), 92),
          rating(calcText(t.hp), {kFamilyInterface, 13, 400}, grey, 113),
          rating(calcText(t.supply), small, slate, 131),
          current("FLC", spaced, slate, 66),
          current(calcText(t.flc), {kFamilyNumbers, 26, 700}, color(kBrandBlue), 100),
          current(calcText(t.table), small, slate, 122)};
}

}  // namespace korvane
