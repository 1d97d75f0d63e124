/*
 * Draws a rectangular circuit loop and then its parts on top of the loop's edges, with letters and
 * values added as labels. Only the mode and the lamp's glow reach the painter; the four numbers
 * stay in the widget for labels(). A change of numbers that leaves mode and glow alone therefore
 * refreshes the texts without counting as a new picture.
 */
#include "screens/calculators/drawings/ohm_circuit_viz.h"

#include <QPainter>
#include <QPainterPath>

#include "calculators/pages/circuit_drawings.h"
#include "screens/calculators/calc_theme.h"

namespace korvane {

namespace {

constexpr QRgb kAmber = 0xFFFFC107;
// The resistance sits above the lamp (centre y 40, radius 20); any lower and its digits touch
// the lamp's outline.
constexpr double kResistanceY = 8;

QPen roundPen(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The white fill hides the loop's wire behind the meter, so meters have to be painted after the
// loop.
void meter(QPainter& p, QPointF centre, QRgb outline) {
  p.setPen(roundPen(tokens::color(outline), 2.5));
  p.setBrush(Qt::white);
  p.drawEllipse(centre, 18, 18);
}

}  // namespace

void OhmCircuitPainter::paint(QPainter& p) const {
  const QColor brand = tokens::color(tokens::kBrandBlue);
  p.setBrush(Qt::NoBrush);
  p.setPen(roundPen(tokens::AppColors::slate2(), 2.5));
  // The corners (48, 40) and (392, 180) set where the parts go: source on x 48, lamp on y 40, one
  // meter on y 180, the other on x 392. A change here must be carried over to all of them and to
  // the labels.
  p.drawRoundedRect(QRectF(QPointF(48, 40), QPointF(392, 180)), 10, 10);

  if (mode_ == "AC") {
    p.setPen(roundPen(brand, 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 110), 22, 22);
    QPainterPath sine(QPointF(38, 110));
    // A quadratic curve reaches only halfway to its control point, so a control 9 above the axis
    // gives a crest of 4.5; the second curve mirrors it below.
    sine.quadTo(43, 101, 48, 110);
    sine.quadTo(53, 119, 58, 110);
    p.setBrush(Qt::NoBrush);
    p.drawPath(sine);
  } else {
    p.setPen(roundPen(brand, 3));
    p.drawLine(QPointF(48, 92), QPointF(48, 100));
    // Long plates, 16 wide, at y 100 and 116 alternate with short ones, 8 wide, at 108 and 124.
    p.drawLine(QPointF(40, 100), QPointF(56, 100));
    p.drawLine(QPointF(40, 116), QPointF(56, 116));
    p.drawLine(QPointF(44, 108), QPointF(52, 108));
    p.drawLine(QPointF(44, 124), QPointF(52, 124));
  }

  p.setPen(roundPen(brand, 2.5));
  // The glow is the opacity of the amber fill, so the lamp brightens without changing size.
  p.setBrush(tokens::withOpacity(kAmber, glow_));
  p.drawEllipse(QPointF(220, 40), 20, 20);
  p.setPen(roundPen(brand, 2));
  p.drawLine(QPointF(207, 40), QPointF(233, 40));
  p.drawLine(QPointF(212, 31), QPointF(228, 49));
  p.drawLine(QPointF(212, 49), QPointF(228, 31));

  meter(p, {220, 180}, tokens::kSkyBlue);
  meter(p, {392, 110}, tokens::kBrandBlue);
}

OhmCircuitViz::OhmCircuitViz(double volts, double amps, double ohms, double watts,
                             const QString& mode, QWidget* parent)
    : ScaledDrawing(OhmCircuitPainter::kDesign, parent) {
  setObjectName("ohm_circuit_viz");
  setValues(volts, amps, ohms, watts, mode);
}

void OhmCircuitViz::setValues(double volts, double amps, double ohms, double watts,
                              const QString& mode) {
  volts_ = volts;
  amps_ = amps;
  ohms_ = ohms;
  watts_ = watts;
  // The power enters the picture only through ohmGlow(); two powers with the same glow count as
  // the same picture.
  OhmCircuitPainter next(mode, ohmGlow(watts));
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

std::vector<DrawingLabel> OhmCircuitViz::labels() const {
  using namespace tokens;
  const auto t = ohmLabelTexts(volts_, amps_, ohms_, watts_);
  const TextStyle value{kFamilyNumbers, 13, 700};
  const TextStyle letter{kFamilyInterface, 15, 800};
  const QColor ink = color(kInk);
  // The letters sit on the meters' centres, (220, 180) and (392, 110), and their values lie below
  // at y 206 and 144. The power has no symbol of its own and stands inside the loop.
  return {centredLabel(calcText(t.resistance), value, ink, 220, kResistanceY),
          centredLabel("A", letter, color(kSkyBlue), 220, 180),
          centredLabel(calcText(t.current), value, ink, 220, 206),
          centredLabel("V", letter, color(kBrandBlue), 392, 110),
          centredLabel(calcText(t.voltage), value, ink, 392, 144),
          centredLabel(calcText(t.power), value, ink, 120, 110)};
}

}  // namespace korvane
